/*
 * Plugs the map sites into the game server for as long as the part lives. The constructor adds the
 * part and puts its own chest services in place of the current ones, and the destructor undoes
 * both.
 */
#include "Server/sites/SitesServerPart.h"

#include "Server/sites/GBuilding.h"
#include "Server/sites/GChest.h"
#include "Server/sites/GChestModelProperties.h"
#include "Server/sites/GLair.h"
#include "Server/sites/GLairModelProperties.h"
#include "Server/sites/GLocation.h"
#include "Server/sites/GMine.h"
#include "Server/sites/GMineModelProperties.h"
#include "Server/sites/GTown.h"
#include "Server/sites/GTownModelProperties.h"
#include "Server/sites/GTrigger.h"
#include "core/Kernel.h"

// The previous services are read in the initializer list, before the body replaces them; read
// later, they would be m_chests itself.
SitesServerPart::SitesServerPart() : m_previousChests(GetChestServices()) {
  AddGameServerPart(this);
  SetChestServices(&m_chests);
}

SitesServerPart::~SitesServerPart() {
  SetChestServices(m_previousChests);
  RemoveGameServerPart(this);
}

void SitesServerPart::RegisterClasses() {
  if (!g_Kernel) return;
  for (rtClass* record : {GTrigger::GetClassRecord(), GLocation::GetClassRecord(), GBuilding::GetClassRecord(),
                          GChest::GetClassRecord(), GMine::GetClassRecord(), GLair::GetClassRecord(),
                          GTown::GetClassRecord()}) {
    // A name the kernel already knows is skipped, so a repeated call adds no second record.
    if (!g_Kernel->FindClass(record->m_name)) g_Kernel->RegisterClass(record);
  }
  RegisterChestModelProperties();
  RegisterMineModelProperties();
  RegisterLairModelProperties();
  RegisterTownModelProperties();
}

void SitesServerPart::RegisterNames() {
  GLocation::RegisterProperties();
  GTrigger::RegisterProperties();
  GBuilding::RegisterProperties();
  GChest::RegisterProperties();
  GLair::RegisterProperties();
  GTown::RegisterProperties();
}
