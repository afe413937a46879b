#include "Server/sites/SitesServerPart.h"

#include "Server/sites/GLocation.h"
#include "Server/sites/GTownModelProperties.h"
#include "Server/sites/GTrigger.h"
#include "core/Kernel.h"

SitesServerPart::SitesServerPart() { AddGameServerPart(this); }

SitesServerPart::~SitesServerPart() { RemoveGameServerPart(this); }

void SitesServerPart::RegisterClasses() {
  RegisterTownModelProperties();
  if (!g_Kernel) return;
  for (rtClass* record : {GTrigger::GetClassRecord(), GLocation::GetClassRecord()}) {
    if (!g_Kernel->FindClass(record->m_name)) g_Kernel->RegisterClass(record);
  }
}

void SitesServerPart::RegisterNames() {
  GLocation::RegisterProperties();
  GTrigger::RegisterProperties();
}
