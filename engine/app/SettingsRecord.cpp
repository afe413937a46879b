/*
 * Copies five detail settings between a record and the Kernel's configuration variables. Load and
 * Save mirror each other field by field, so a new setting needs a line in both and a default as
 * well.
 */
#include "engine/app/SettingsRecord.h"

#include "core/EngineCfg.h"
#include "core/Kernel.h"

namespace {

EngineCfg& Cfg() { return g_Kernel->GetEngineCfg(); }

}  // namespace

void SettingsRecord::Load() {
  ssShadows = Cfg().m_ssShadows.GetInt();
  dsShadows = Cfg().m_dsShadows.GetInt();
  lsViewDistanceDivider = Cfg().m_lsViewDistanceDivider.GetFloat();
  lsWaterMethod = Cfg().m_lsWaterMethod.GetInt();
  vidNPatchLevel = Cfg().m_vidNPatchLevel.GetFloat();
}

void SettingsRecord::Save() const {
  Cfg().m_ssShadows.SetInt(ssShadows);
  Cfg().m_dsShadows.SetInt(dsShadows);
  Cfg().m_lsViewDistanceDivider.SetFloat(lsViewDistanceDivider);
  Cfg().m_lsWaterMethod.SetInt(lsWaterMethod);
  Cfg().m_vidNPatchLevel.SetFloat(vidNPatchLevel);
}

// Touches only the variables; a record loaded earlier keeps its old values until its next Load,
// and its Save would overwrite these defaults.
void SettingsRecord::SaveDefaults() {
  Cfg().m_ssShadows.SetInt(1);
  Cfg().m_dsShadows.SetInt(1);
  Cfg().m_lsViewDistanceDivider.SetFloat(1.0f);
  Cfg().m_lsWaterMethod.SetInt(1);
  Cfg().m_vidNPatchLevel.SetInt(0);
}
