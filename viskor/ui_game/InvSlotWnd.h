#pragma once
// InvSlotWnd: one item of a troop in the inventory window, a picture the player drags. Places
// 0 to 7 are the troop's equipped artifacts, 8 to 15 its bag. A press starts a drag: the slot
// remembers where it stood, becomes the dragged slot and comes to the front; the inventory
// window moves it and decides on the release what the drop asks of the server.

#include <cstdint>

#include "core/CVector.h"
#include "engine/ui/ImageWnd.h"

// The place of the slot being dragged, -1 when none; one drag at a time in the process.
extern int32_t DraggedSlot;

class InvSlotWnd final : public ImageWnd {
 public:
  InvSlotWnd() = default;
  InvSlotWnd(const InvSlotWnd&) = delete;
  InvSlotWnd& operator=(const InvSlotWnd&) = delete;
  ~InvSlotWnd() override;

  // The frame "SmallBg", the item's picture and, unless it is 1, the amount.
  uint32_t Draw(const DrawContext& ctx) override;
  int OnLButton(int pressed, const CVector2& point) override;

  // Back where the drag started; the drag lets the mouse go.
  void ReturnHome();

  CVector2 m_Home;
  int32_t m_ItemModel = -1;
  int32_t m_SlotIndex = -1;
  int32_t m_Amount = 0;
};
