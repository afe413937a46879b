/*
 * Answers questions about classes, relations, objects and models from the running game's global
 * state, and shows effect lists on an object. The relations table and the container are fetched
 * anew on each call, and each of these lookups has a fallback for when there is none: an empty
 * table, null or an empty string.
 */
#include "Server/gameserver/MagicSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Server/gameserver/GObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GRelationship.h"
#include "Server/gameserver/GameServer.h"

namespace magic {

bool IsClass(const GObj* object, const char* className) {
  return object && std::strcmp(object->GetClass()->m_name, className) == 0;
}

const GRelationship& Relations() {
  static const GRelationship kNoPairs;
  const GRelationship* relations = GameServer::GetRelationship();
  return relations ? *relations : kNoPairs;
}

bool IsRelationIn(int32_t a, int32_t b, const std::vector<int32_t>& levels) {
  // An empty list of levels matches no pair.
  return std::find(levels.begin(), levels.end(), Relations().GetRelation(a, b)) != levels.end();
}

GObj* FindObject(int32_t id) {
  const GObjContainer* container = GObjContainer::Instance();
  // A negative id must stop here: cast to unsigned, -1 would ask for 4294967295.
  return container && id >= 0 ? container->GetEntityByObjID(static_cast<uint32_t>(id)) : nullptr;
}

const GModelTable* Models() {
  const GObjContainer* container = GObjContainer::Instance();
  return container ? &container->m_Models : nullptr;
}

const char* ModelClass(int32_t modelNum) {
  const GModelTable* models = Models();
  if (!models || modelNum < 0 || modelNum >= models->GetModelCount()) return "";
  return models->GetModel(static_cast<uint32_t>(modelNum)).Class.c_str();
}

void ShowEffects(GObj& object, const std::vector<EffectRef>& effects) {
  for (const EffectRef& effect : effects) {
    if (effect.EffectId == -1) continue;
    // Whole seconds: the time is cut before it becomes milliseconds.
    const float seconds = std::trunc(effect.TimeOut);
    // 2.9 s becomes 2000 ms. The bound keeps the product below 2,000,000,000, inside int32; NaN,
    // infinity and longer times become 0.
    const int32_t ms = std::isfinite(seconds) && std::fabs(seconds) < 2.0e6f ? static_cast<int32_t>(seconds) * 1000 : 0;
    object.ShowEffect(effect.EffectId, ms, static_cast<uint8_t>(effect.Flags));
  }
}

CStr FormatVector(const CVector& v) {
  return CStr::format_("%.3f %.3f %.3f", static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z));
}

}  // namespace magic
