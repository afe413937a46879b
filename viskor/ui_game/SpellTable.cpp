/*
 * Reads model names, classes, spell properties and learning costs straight from the game server's
 * container. The container is fetched afresh on each call and nothing is cached here. Lookups by
 * model share one bounds check and turn a miss into an empty string or null.
 */
#include "viskor/ui_game/SpellTable.h"

#include "Server/gameserver/GMagicModelProperties.h"
#include "Server/gameserver/GObjContainer.h"

namespace spell_table {
namespace {

const GModelEntry* Entry(int32_t model) {
  const GObjContainer* container = GObjContainer::Instance();
  // The sign is tested before the cast to unsigned, which would turn -1 into 4294967295.
  if (!container || model < 0 || model >= container->m_Models.GetModelCount()) return nullptr;
  return &container->m_Models.GetModel(static_cast<uint32_t>(model));
}

}  // namespace

int32_t ModelCount() {
  const GObjContainer* container = GObjContainer::Instance();
  return container ? container->m_Models.GetModelCount() : 0;
}

CStr ModelName(int32_t model) {
  const GModelEntry* entry = Entry(model);
  return entry ? entry->ModelName : CStr();
}

CStr ModelClass(int32_t model) {
  const GModelEntry* entry = Entry(model);
  return entry ? entry->Class : CStr();
}

CStrW DisplayName(int32_t model) {
  // A non-null entry proves the container exists, so the next line can use Instance() unchecked.
  if (!Entry(model)) return CStrW();
  return GObjContainer::Instance()->m_Models.GetDisplayNameByNum(static_cast<uint32_t>(model));
}

const GMagicModelProperties* Magic(int32_t model) {
  const GModelEntry* entry = Entry(model);
  return entry ? dynamic_cast<const GMagicModelProperties*>(entry->Properties) : nullptr;
}

int32_t LearnCost(int32_t level) {
  const GObjContainer* container = GObjContainer::Instance();
  if (!container || level < 0) return -1;
  const std::vector<int32_t>& costs = container->m_GameRules.SpellCost;
  // With three costs, levels 0 to 2 index the list and level 3 gives -1.
  return static_cast<std::size_t>(level) < costs.size() ? costs[static_cast<std::size_t>(level)] : -1;
}

}  // namespace spell_table
