#pragma once
// GameMenuItem: one entry of the game menu's tree. An item with children is a page, shown as
// a column of the controls of its visible children; any other item is one control. The
// item's name is also the UI string key of its caption and the name pages are found by.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/stringvok.h"

class GameMenuItem {
 public:
  // The control built for an item.
  enum Control : int32_t { CTRL_BUTTON = 0, CTRL_CHECK = 1, CTRL_SLIDER = 2, CTRL_LABEL = 3, CTRL_SPACER = 4 };
  // The id of every page item.
  static constexpr int32_t kPageId = 1;

  GameMenuItem(const CStr& name, int32_t id, int32_t control);
  GameMenuItem(const GameMenuItem&) = delete;
  GameMenuItem& operator=(const GameMenuItem&) = delete;

  // A label: id 0.
  static std::unique_ptr<GameMenuItem> MakeLabel(const CStr& name);

  // Appends the child and returns it.
  GameMenuItem* Add(std::unique_ptr<GameMenuItem> child);
  GameMenuItem* AddPage(const CStr& name);
  GameMenuItem* AddButton(const CStr& name, int32_t id);
  GameMenuItem* AddCheck(const CStr& name, int32_t id);
  GameMenuItem* AddSlider(int32_t id);
  GameMenuItem* AddLabel(const CStr& name);
  GameMenuItem* AddSpacer();

  // "main" gives this item; otherwise the first direct child of the name (exact), else the
  // first match in the children's subtrees in order. Null when there is none.
  GameMenuItem* Find(const CStr& name);
  // Index of the child, -1 when it is none of them.
  int32_t IndexOf(const GameMenuItem* child) const;
  bool IsPage() const { return !m_Children.empty(); }
  bool IsNamed(const char* name) const { return m_Name == CStr(name); }

  CStr m_Name;
  int32_t m_Id = 0;
  GameMenuItem* m_Parent = nullptr;
  std::vector<std::unique_ptr<GameMenuItem>> m_Children;
  int32_t m_Control = CTRL_BUTTON;
  bool m_Disabled = false;
  bool m_Visible = true;

 private:
  GameMenuItem* FindBelow(const CStr& name);
};
