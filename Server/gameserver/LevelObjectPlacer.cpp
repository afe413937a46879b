/*
 * Passes item-drop requests on to the process-wide container and the free-place search. The
 * container is fetched anew on each call, so none is kept here, and its absence means -1 or no
 * effect.
 */
#include "Server/gameserver/LevelObjectPlacer.h"

#include <cstring>

#include "Server/gameserver/Footprints.h"
#include "Server/gameserver/GObj.h"
#include "Server/gameserver/GObjContainer.h"

int32_t LevelObjectPlacer::CreateNewObject(int32_t modelNum, const CStr& name, const CVector& position, float angle,
                                           int32_t parent, int32_t belong) {
  GObjContainer* container = GObjContainer::Instance();
  return container ? container->CreateNewObject(modelNum, name.c_str(), position, angle, parent, belong) : -1;
}

void LevelObjectPlacer::SetChestAmount(int32_t objId, int32_t amount) {
  GObjContainer* container = GObjContainer::Instance();
  // Negative ids are refused before the cast, which would turn -1 into 4294967295.
  GObj* object = container && objId >= 0 ? container->GetEntityByObjID(static_cast<uint32_t>(objId)) : nullptr;
  // The class name must be exactly GChest; other objects keep their properties.
  if (object && std::strcmp(object->GetClassName(), "GChest") == 0) object->SetProperty("Amount", GAIParam(amount));
}

CVector LevelObjectPlacer::FindFreePlace(const CVector& position, float radius) {
  CVector place = position;
  if (!footprints::FindFreePlace(position, radius, place)) return position;
  return place;
}
