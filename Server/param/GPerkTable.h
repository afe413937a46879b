#pragma once
// The game's perks in the order of the level's properties file. Filled once per level, read
// by the server and by the client's perk window; buyers keep copies.

#include <cstdint>
#include <vector>

#include "Server/param/GPerk.h"
#include "core/stringvok.h"

class XmlDocument;
class XmlNode;

class GPerkTable {
 public:
  // Appends one perk per "Perk" child of the parent, in document order; never empties.
  void LoadFromXML(XmlDocument* document, XmlNode* parent);

  // The first perk with the id or the exact (case-sensitive) name; null when none. Valid
  // until the next load.
  const GPerk* FindByID(int32_t id) const;
  const GPerk* FindByName(const CStr& name) const;

  const std::vector<GPerk>& GetPerks() const { return m_Perks; }

 private:
  std::vector<GPerk> m_Perks;
};
