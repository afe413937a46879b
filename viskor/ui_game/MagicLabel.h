#pragma once
// MagicLabel: the small square button of the game screen that stands for one quick spell (list
// kind 0) or one spell of the second quick list (kind 1). It shows the spell's icon, the part
// not yet recharged, whether the spell is ready and whether it is the one being aimed, with its
// casting key in the corner. A left press on a charged spell starts aiming as the spell's key
// does; a right press cancels aiming.
//
// The in-game windows make one label per filled place and fill it from the client's record of
// the place; the charge follows the client's charge packets. A label is one of the client's
// shown game windows for as long as it lives.

#include <cstdint>

#include "engine/ui/Wnd.h"

class SpellClient;
struct MagicLabelInfo;

class MagicLabel final : public Wnd {
 public:
  static constexpr int32_t kId = 0x1000;
  static constexpr int32_t kFullCharge = 100;

  explicit MagicLabel(SpellClient& client);
  MagicLabel(const MagicLabel&) = delete;
  MagicLabel& operator=(const MagicLabel&) = delete;
  ~MagicLabel() override;

  // The caption (the casting key), position, icon, spell, place and charge of the record.
  void Fill(const MagicLabelInfo& info, int32_t listKind);
  // 0 to 100; values outside are clamped.
  void SetCharge(int32_t charge);

  uint32_t Draw(const DrawContext& ctx) override;
  int OnLButton(int pressed, const CVector2& point) override;
  int OnRButton(int pressed, const CVector2& point) override;

  CStr m_ChargeIcon{"Charge"};
  CStr m_DrainIcon{"NoMana"};
  CStr m_SelectionIcon{"SelSpell"};
  CStr m_ReadyIcon{"ReadySpell"};
  rend::TexHandle m_SpellIcon = -1;
  int32_t m_Model = -1;
  int32_t m_Index = 0;
  int32_t m_Charge = 0;
  int32_t m_ListKind = 0;

 private:
  SpellClient& m_client;
};
