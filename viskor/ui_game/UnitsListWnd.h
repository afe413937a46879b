#pragma once
// The troops a town offers for hire: one record per troop type, one row button per offer in
// the town window's list. A left press on a row asks to buy, a right press opens the troop's
// description; in the list of an enemy's town the rows are grey and neither press does
// anything but select the row.

#include <cstdint>

#include "core/IRenderer.h"
#include "core/stringW.h"
#include "engine/ui/ButtonWnd.h"
#include "viskor/ui_game/ItemListWnd.h"

struct TroopOffer {
  int32_t hitPoints = 0;
  int32_t manaRegen = 0;
  int32_t speed = 0;
  int32_t fov = 0;
  int32_t attack = 0;
  int32_t armour = 0;
  int32_t damage = 0;
  int32_t leadership = 0;
  rend::TexHandle icon = rend::INVALID_HANDLE;
  int32_t price = 0;
  int32_t modelNum = -1;
};

class UnitsListWnd : public ItemListWnd {
 public:
  // Every command goes on to the town window as it came.
  int OnCommand(Wnd* sender, int32_t id, int32_t param) override;

  bool m_locked = false;

 protected:
  bool MeasureItem(int32_t index, CRect& rect) override;
  bool PlaceItem(int32_t index, const CVector2& offset, const DrawContext& ctx) override;
};

// One offer; it keeps its own copy of the offer, so it never reads a rebuilt offer array.
class UnitItemWnd : public ButtonWnd {
 public:
  static constexpr int32_t kBuyCommand = 500804;
  static constexpr int32_t kDetailsCommand = 500805;
  static constexpr int32_t kFirstId = 500807;
  static constexpr float kIconSize = 64.0f;
  static constexpr float kIconX = 12.0f;
  static constexpr float kTextX = 88.0f;

  UnitItemWnd(const TroopOffer& offer, const CStrW& name);
  void DrawBackground(const DrawContext& ctx, uint32_t colour) override;
  uint32_t Draw(const DrawContext& ctx) override;
  int OnLButton(int pressed, const CVector2& point) override;
  int OnRButton(int pressed, const CVector2& point) override;

  // Name, then the price on a second line.
  CStrW Text() const;
  bool IsLocked() const;

  TroopOffer m_offer;
  int32_t m_index = -1;
  CStrW m_name;
};
