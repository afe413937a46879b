/*
 * Answers the spells' questions about models and objects by casting to the game's own types.
 * Questions about a model go through FindRecord to its typed record; questions about an object use
 * the run-time class. A failed cast yields a neutral answer, so callers may pass any model number
 * or object.
 */
#include "Server/player/MagicTargets.h"

#include "Server/gameserver/GModelTable.h"
#include "Server/gameserver/MagicSupport.h"
#include "Server/player/GPlayer.h"
#include "Server/units/GTroopModelProperties.h"
#include "Server/units/GUnit.h"
#include "Server/units/GUnitModelProperties.h"

namespace {

// The running game's record of the model when it is of the type; null otherwise.
template <class Record>
const Record* FindRecord(int32_t modelNum) {
  const GModelTable* models = magic::Models();
  // The range is tested before the cast to unsigned, which would turn -1 into a huge index.
  if (!models || modelNum < 0 || modelNum >= models->GetModelCount()) return nullptr;
  return dynamic_cast<const Record*>(models->GetModel(static_cast<uint32_t>(modelNum)).Properties);
}

}  // namespace

int32_t MagicTargets::GetUnitTypeMask(int32_t unitModelNum) {
  const auto* unit = FindRecord<GUnitModelProperties>(unitModelNum);
  return unit ? static_cast<int32_t>(unit->m_TypeMask) : 0;
}

int32_t MagicTargets::GetTroopUnitModel(int32_t troopModelNum) {
  const auto* troop = FindRecord<GTroopModelProperties>(troopModelNum);
  // None is -1 here and not 0, because 0 is a valid model number.
  return troop ? troop->UnitModelNum : -1;
}

int32_t MagicTargets::GetTroopLP(int32_t troopModelNum) {
  const auto* troop = FindRecord<GTroopModelProperties>(troopModelNum);
  return troop ? troop->lp : 0;
}

int32_t MagicTargets::GetBlockedMagicAmount(GObj& unit, int32_t magicModelNum) {
  const GUnit* known = RT_DYNCAST(&unit, GUnit);
  return known ? known->BlockedMagic.GetAmountByModel(magicModelNum) : 0;
}

int32_t MagicTargets::GetUsedLP(GObj& player) {
  const GPlayer* mage = RT_DYNCAST(&player, GPlayer);
  return mage ? mage->GetUsedLP() : 0;
}

int32_t MagicTargets::GetLP(GObj& player) {
  const GPlayer* mage = RT_DYNCAST(&player, GPlayer);
  return mage ? mage->GetLP() : 0;
}
