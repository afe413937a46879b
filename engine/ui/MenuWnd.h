#pragma once
// MenuWnd: a cascading popup menu. Closed, it shows the first level of its item tree; a click
// opens it as a modal window that shows one column per open level, hovering an item with
// children opens that item's column to its right, and choosing an item without children
// closes the menu and posts an application event whose type is the item's command number.
// Item captions are keys of the UI string table; an item whose key is missing takes no room.
//
// The tree belongs to the owner of the menu, who builds it and hands its root over with
// SetRoot; the root's children form the first level. The tree must outlive the menu (or be
// replaced first).

#include <cstdint>
#include <vector>

#include "engine/ui/ModalWnd.h"

// One node of a menu's item tree.
struct MenuItem {
  MenuItem* next = nullptr;        // next item of the same column; null = last
  MenuItem* firstChild = nullptr;  // first item of the submenu; null = leaf
  MenuItem* parent = nullptr;      // item whose submenu this is; null for the root
  CStr key;                        // UI string key of the caption
  CStrW caption;                   // looked up at layout
  int32_t command = 0;             // event type posted when this leaf is chosen
  CRect rect;                      // inside the menu window
};

class MenuWnd : public ModalWnd {
  RT_DECLARE_CLASS(MenuWnd)

 public:
  // Colours of the items: open (hovered or not) and closed (mouse over the menu or not).
  static constexpr uint32_t kHoveredColour = 0xFF008F00u;
  static constexpr uint32_t kItemColour = 0xFF7F7F7Fu;
  static constexpr uint32_t kClosedHoverColour = 0xFF8F4F00u;
  static constexpr uint32_t kClosedColour = 0xFF505050u;

  MenuWnd();
  // A copy shares no tree: it starts without root, columns or hover.
  MenuWnd(const MenuWnd& other);
  MenuWnd& operator=(const MenuWnd&) = delete;
  ~MenuWnd() override = default;

  Object* Clone() const override;
  uint32_t Draw(const DrawContext& ctx) override;
  int OnMouseLeave() override;
  int OnMouseMove(const CVector2& point, const CVector2& motion) override;
  int OnLButton(int pressed, const CVector2& point) override;
  int OnInitModal() override;
  int OnCloseModal() override;

  // Takes the tree and lays out its first level, so the closed menu has its size.
  void SetRoot(MenuItem* root);
  MenuItem* GetRoot() const { return m_root; }
  MenuItem* GetHovered() const { return m_hoverItem; }
  // Each entry stands for the column of that item's children; the root comes first.
  const std::vector<MenuItem*>& GetOpenColumns() const { return m_columns; }

 private:
  // Places the item and its following siblings as one column right of the open columns, at
  // the height of their parent, and sizes the window around every open column.
  void LayoutColumn(MenuItem* first);
  void FitToOpenColumns();
  // Opens the columns down to the item under the point; the hover follows.
  void UpdateHover(const CVector2& point);
  MenuItem* ItemAt(const CVector2& point) const;
  // Appends the items below parent that lead to target (target excluded); false when target
  // is not below parent.
  bool AppendPathTo(MenuItem* parent, const MenuItem* target);
  // The release of a click inside the open menu: closes it and posts a chosen leaf's command.
  void ChooseAt(const CVector2& point);
  void ShowFirstLevel();
  bool IsOpen() const;
  bool IsTopModal() const;
  void DrawItem(const DrawContext& ctx, const MenuItem& item, uint32_t colour);

  bool m_pressed = false;
  std::vector<MenuItem*> m_columns;
  MenuItem* m_hoverItem = nullptr;
  MenuItem* m_root = nullptr;
};
