#pragma once
// ItemListWnd: the scrolling list of the client dialogs (quest rows, troops for hire, saved
// games, perks). The list does not draw its items: each item is made of ordinary child windows
// that the list owns, measures, stacks from top to bottom, scrolls and selects. An instance
// per item type says how an item is measured, placed and destroyed.
//
// An item keeps its position once measured; whoever changes item heights clears the measured
// flag of that item and of every item after it.

#include <array>
#include <cstdint>
#include <vector>

#include "core/CRect.h"
#include "core/CVector.h"
#include "engine/ui/Wnd.h"

class ScrollWnd;

// The rectangle of that top-left corner and size.
constexpr CRect RectAt(float x, float y, float w, float h) { return CRect(x, y, x + w, y + h); }

struct ListItem {
  static constexpr int kWindows = 5;
  // The item's windows, children of the list; the instance says which slot holds what.
  std::array<Wnd*, kWindows> windows{};
  int32_t spare = 0;
  // Filled by MeasureItem.
  CRect rect;
  bool measured = false;
  // The item's top-left corner in content coordinates.
  CVector2 position;
};

class ItemListWnd : public Wnd {
 public:
  static constexpr uint32_t kDefaultStyle = 0x3240;
  // List flag: no selection highlight.
  static constexpr int32_t kNoHighlight = 0x1;
  enum StepCode : int32_t { STEP_PREVIOUS = 27, STEP_NEXT = 28 };

  ItemListWnd() = default;
  ItemListWnd(const ItemListWnd&) = delete;
  ItemListWnd& operator=(const ItemListWnd&) = delete;
  // The items' windows go with the children.
  ~ItemListWnd() override = default;

  // The window (style 0 is the default style) and its vertical bar along the right edge.
  uint32_t Create(const CStrW& caption, uint32_t style, const CRect& rect, int32_t id) override;
  void SetRect(const CRect& rect) override;
  uint32_t Draw(const DrawContext& ctx) override;
  int OnLButton(int pressed, const CVector2& point) override;
  int OnMouseWheel(int steps, const CVector2& point) override;

  // 27 selects the previous item, 28 the next; other codes give false; a zero flag changes
  // nothing.
  virtual bool StepSelection(int32_t code, int32_t flag);

  // The owner appends an item whose windows it has made and added as children.
  void AppendItem(const ListItem& item) { m_items.push_back(item); }
  void Layout();
  // Selects the item and brings it into view; an index outside the list changes nothing.
  void SelectItem(int32_t index);
  void RemoveItem(int32_t index);
  void RemoveAll();
  void ClearMeasured(int32_t from = 0);

  float GetItemWidth() const;
  // The item's rectangle in view coordinates (the list's own, scrolled).
  CRect ViewRect(int32_t index) const;
  CVector2 ScrollOffset() const;

  int32_t GetCount() const { return static_cast<int32_t>(m_items.size()); }
  int32_t GetSelected() const { return m_selected; }
  const ListItem& GetItem(int32_t index) const { return m_items[static_cast<size_t>(index)]; }
  ListItem& GetItem(int32_t index) { return m_items[static_cast<size_t>(index)]; }
  int32_t FindItemOf(const Wnd* window) const;
  ScrollWnd* GetVBar() const { return m_vScroll; }

  int32_t m_listFlags = 0;

 protected:
  virtual bool MeasureItem(int32_t index, CRect& rect) = 0;
  virtual bool PlaceItem(int32_t index, const CVector2& offset, const DrawContext& ctx) = 0;
  // Removes the item's windows from the children and deletes them.
  virtual bool DestroyItem(int32_t index);

 private:
  void PlaceBar();
  void BringIntoView(int32_t index);

  std::vector<ListItem> m_items;
  int32_t m_selected = 0;
};
