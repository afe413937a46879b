/*
 * Judges whether a spell may be cast from its model record alone, and starts spell objects that
 * already exist, choosing the launch by the object's runtime class.
 */
#include "Server/player/UnitSpells.h"

#include <vector>

#include "Server/gameserver/GMagicModelProperties.h"
#include "Server/gameserver/GModelTable.h"
#include "Server/gameserver/MagicSupport.h"
#include "Server/player/GFlyMagic.h"
#include "Server/player/GSelectMagic.h"

// No spell object is needed here. An index outside the table, or a model whose record is no magic
// record, answers false.
bool UnitSpells::CanCastOn(int32_t spellModelNum, GObj& caster, GObj& target) {
  const GModelTable* models = magic::Models();
  if (!models || spellModelNum < 0 || spellModelNum >= models->GetModelCount()) return false;
  const auto* spell =
      dynamic_cast<const GMagicModelProperties*>(models->GetModel(static_cast<uint32_t>(spellModelNum)).Properties);
  return spell && spell->CanApplyTo(caster.m_Belong, target.m_Belong, target.m_ModelNum) &&
         spell->CanAffect(caster.m_Pos, &caster, &target);
}

bool UnitSpells::LaunchAt(GObj& spell, const CVector& from, GObj& target) {
  if (GFlyMagic* flying = RT_DYNCAST(&spell, GFlyMagic)) {
    flying->LaunchAtObject(from, target.m_ObjID);
    return true;
  }
  // A selecting spell takes a list of targets, so the single target is wrapped in one.
  if (GSelectMagic* selecting = RT_DYNCAST(&spell, GSelectMagic)) {
    selecting->SelectTargets(from, std::vector<GObj*>{&target});
    return true;
  }
  return false;
}

bool UnitSpells::LaunchTo(GObj& spell, const CVector& from, const CVector& to) {
  GFlyMagic* flying = RT_DYNCAST(&spell, GFlyMagic);
  // A selecting spell has no launch toward a bare point.
  if (!flying) return false;
  flying->Launch(from, to);
  return true;
}
