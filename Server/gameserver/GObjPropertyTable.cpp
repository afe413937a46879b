/*
 * Keeps one map from names to ids and another from ids to save flags, both filled by Register. The
 * lookups use find, so asking for an unknown key gives a default and adds no entry.
 */
#include "Server/gameserver/GObjPropertyTable.h"

#include <strings.h>

bool PropertyNameLess::operator()(const CStr& a, const CStr& b) const {
  return strcasecmp(a.c_str(), b.c_str()) < 0;
}

void GObjPropertyTable::Register(const CStr& name, int32_t id, int32_t flag) {
  m_names[name] = id;
  if (flag != PROPERTY_SAVE_CHANGED) m_flags[id] = flag;
}

int32_t GObjPropertyTable::GetId(const CStr& name) const {
  auto found = m_names.find(name);
  return found == m_names.end() ? kNoProperty : found->second;
}

int32_t GObjPropertyTable::GetFlag(int32_t id) const {
  auto found = m_flags.find(id);
  return found == m_flags.end() ? PROPERTY_SAVE_CHANGED : found->second;
}

CStr GObjPropertyTable::GetName(int32_t id) const {
  // The map is sorted by name, so finding an id means walking it.
  for (const auto& [name, entry] : m_names) {
    if (entry == id) return name;
  }
  return CStr();
}

void GObjPropertyTable::CollectNames(PropertyNameMap& names) const { names.insert(m_names.begin(), m_names.end()); }

void GObjPropertyTable::CollectIds(PropertyIdSet& ids) const {
  // Several names for one id leave a single key.
  for (const auto& [name, id] : m_names) ids.emplace(id, id);
}
