#include "Server/sites/SitesServerPart.h"

#include "Server/sites/GBuilding.h"
#include "Server/sites/GLair.h"
#include "Server/sites/GLairModelProperties.h"
#include "Server/sites/GLocation.h"
#include "Server/sites/GTrigger.h"
#include "core/Kernel.h"

SitesServerPart::SitesServerPart() { AddGameServerPart(this); }

SitesServerPart::~SitesServerPart() { RemoveGameServerPart(this); }

void SitesServerPart::RegisterClasses() {
  if (!g_Kernel) return;
  for (rtClass* record : {GTrigger::GetClassRecord(), GLocation::GetClassRecord(), GBuilding::GetClassRecord(),
                          GLair::GetClassRecord()}) {
    if (!g_Kernel->FindClass(record->m_name)) g_Kernel->RegisterClass(record);
  }
  RegisterLairModelProperties();
}

void SitesServerPart::RegisterNames() {
  GLocation::RegisterProperties();
  GTrigger::RegisterProperties();
  GBuilding::RegisterProperties();
  GLair::RegisterProperties();
}
