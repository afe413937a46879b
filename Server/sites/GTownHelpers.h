#pragma once
// What the town's source files share: objects by id, the parts of a quest's first parameter
// and the values the town's orders carry.

#include <cstdint>
#include <vector>

#include "Server/ai/GAITask.h"
#include "Server/gameserver/GObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/param/GAIParam.h"

namespace town_helpers {

// The object of the id in the game's container; null for -1 and for an id that names none.
inline GObj* FindObject(int32_t id) {
  GObjContainer* container = GObjContainer::Instance();
  return container && id >= 0 ? container->GetEntityByObjID(static_cast<uint32_t>(id)) : nullptr;
}

inline bool IsClass(const GObj* object, const char* name) {
  return object && object->GetClassName() == CStr(name);
}

// A quest's first parameter lists its text id, then its subject (a lair or a troop).
inline int32_t QuestText(const GAITask& quest) {
  const std::vector<int32_t> list = quest.Param1.GetNumList();
  return list.empty() ? 0 : list[0];
}

inline int32_t QuestSubject(const GAITask& quest) {
  const std::vector<int32_t> list = quest.Param1.GetNumList();
  return list.size() > 1 ? list[1] : -1;
}

inline GAIParam VectorValue(const CVector& v) {
  GAIParam value;
  value.SetVector(v);
  return value;
}

}  // namespace town_helpers
