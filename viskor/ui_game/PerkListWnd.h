#pragma once
// PerkListWnd: the list in the player window of the perks the player can buy now. Each item
// is a row with the perk's name, an expand button and a buy button showing the price; an
// expanded row shows the perk's picture and description under it. The rows stack from the top
// with a spacing below each item; a row's or the buy button's perk id is its user value.
//
// The list answers every command of its windows by measuring its items again and passing the
// command on to the player window, which acts on it.

#include <cstdint>
#include <vector>

#include "core/stringW.h"
#include "engine/ui/ButtonWnd.h"

class PerkListWnd;

// The row of one perk: its name, drawn right of the expand button; a press selects its item.
class PerkItemWnd final : public ButtonWnd {
 public:
  PerkItemWnd(PerkListWnd& list, int32_t index) : m_List(list), m_Index(index) {}
  void DrawBackground(const DrawContext& ctx, uint32_t colour) override;
  uint32_t Draw(const DrawContext& ctx) override;
  int OnLButton(int pressed, const CVector2& point) override;
  // A right press buys the perk.
  int OnRButton(int pressed, const CVector2& point) override;
  int32_t GetIndex() const { return m_Index; }

  CStr m_PaneName{"wnd3"};

 private:
  PerkListWnd& m_List;
  int32_t m_Index;
};

// A perk's description, inset from the picture beside it.
class PerkTextWnd final : public Wnd {
 public:
  uint32_t Draw(const DrawContext& ctx) override;
};

class PerkListWnd final : public Wnd {
 public:
  static constexpr int32_t kBuy = 500409;
  static constexpr int32_t kExpand = 500801;

  struct Item {
    PerkItemWnd* row = nullptr;
    PerkTextWnd* description = nullptr;
    ButtonWnd* expand = nullptr;
    Wnd* picture = nullptr;
    ButtonWnd* buy = nullptr;
    bool measured = false;
  };

  // The five windows become the list's children; the list owns them from now on.
  void AddItem(const Item& item);
  // The last item's windows go; false for an empty list.
  bool RemoveItem();
  void Clear();
  std::size_t Count() const { return m_Items.size(); }
  const Item& At(std::size_t index) const { return m_Items[index]; }
  int32_t GetSelected() const { return m_Selected; }
  void Select(int32_t index) { m_Selected = index; }
  // Width of an item's row: the list's width.
  float GetItemWidth() const { return m_rect.w; }
  // The items one under the other from the top.
  void Layout();
  // Opens or closes the selected item's description and picture.
  void ToggleSelected();
  int OnCommand(Wnd* sender, int32_t id, int32_t param) override;

  float m_Spacing = 0.0f;

 private:
  float ItemHeight(const Item& item) const;

  std::vector<Item> m_Items;
  int32_t m_Selected = -1;
};
