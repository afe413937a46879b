#pragma once
// TownMsgBox: the description of a troop for hire, opened by a right press on its offer: the
// troop's statistics, its picture, a "Buy" button (which asks the town window to buy, and
// stays open) and OK. It keeps its own copy of the offer.

#include <cstdint>

#include "core/CRect.h"
#include "engine/ui/ModalWnd.h"
#include "viskor/ui_game/UnitsListWnd.h"

class TownMsgBox : public ModalWnd {
 public:
  static constexpr int32_t kOkCommand = 500803;

  // rect is the box's own; the box takes a reference of the offer's icon.
  TownMsgBox(const CRect& rect, const CStrW& text, const TroopOffer& offer);
  ~TownMsgBox() override;
  TownMsgBox(const TownMsgBox&) = delete;
  TownMsgBox& operator=(const TownMsgBox&) = delete;

  uint32_t Draw(const DrawContext& ctx) override;
  int OnCommand(Wnd* sender, int32_t id, int32_t param) override;

  TroopOffer m_offer;
  rend::TexHandle m_picture;
};
