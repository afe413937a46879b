/*
 * Makes the spell classes known by name to the Kernel and to the model records, and launches a
 * finished spell according to its run-time class.
 */
#include "Server/player/MagicClasses.h"

#include "Server/gameserver/GMagic.h"
#include "Server/gameserver/GModelProperties.h"
#include "Server/player/GFlyMagic.h"
#include "Server/player/GSelectMagic.h"
#include "core/Kernel.h"

namespace {

GModelProperties* NewFlyMagicProperties() { return new GFlyMagicModelProperties(); }
GModelProperties* NewSelectMagicProperties() { return new GSelectMagicModelProperties(); }

}  // namespace

void RegisterMagicClasses() {
  for (rtClass* record : {GMagic::GetClassRecord(), GFlyMagic::GetClassRecord(), GSelectMagic::GetClassRecord()}) {
    // The lookup by name keeps a second call from registering the class again.
    if (g_Kernel && !g_Kernel->FindClass(record->m_name)) g_Kernel->RegisterClass(record);
  }
  RegisterModelProperties("GFlyMagic", &NewFlyMagicProperties);
  RegisterModelProperties("GSelectMagic", &NewSelectMagicProperties);
}

bool LaunchSpellAt(GObj& spell, const CVector& from, GObj& target) {
  if (auto* flying = RT_DYNCAST(&spell, GFlyMagic)) {
    flying->Launch(from, target.m_Pos);
    return true;
  }
  auto* chosen = RT_DYNCAST(&spell, GSelectMagic);
  if (!chosen) return false;
  // The target goes straight to SelectTargets, without the blocking test that LaunchToID makes.
  chosen->SelectTargets(from, {&target});
  return true;
}
