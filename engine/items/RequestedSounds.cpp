/*
 * Holds a process-wide set of sound names, built on first use; null and empty names never enter
 * it.
 */
#include "engine/items/RequestedSounds.h"

void RequestedSounds::Insert(const char* name) {
  if (name && *name) m_names.insert(name);
}

bool RequestedSounds::Contains(const char* name) const { return name && m_names.count(name) != 0; }

RequestedSounds& GetRequestedSounds() {
  static RequestedSounds names;
  return names;
}
