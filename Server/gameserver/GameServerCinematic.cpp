// The objects that keep being updated while a cinematic runs: scripts mark them, and the
// end of the cinematic clears every mark.

#include <set>
#include <vector>

#include "Server/gameserver/GObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameServer.h"

// Depth first with a stack of its own and each object once, so a child list that leads back
// to an ancestor ends the walk instead of the program.
void GameServer::MarkForCinematic(GObj* object, bool withChildren) {
  std::vector<GObj*> pending = {object};
  std::set<GObj*> seen;
  while (!pending.empty()) {
    GObj* next = pending.back();
    pending.pop_back();
    if (!next || !seen.insert(next).second) continue;
    next->m_Flags |= GOBJ_IN_CINEMATIC;
    if (!withChildren) continue;
    std::vector<GObj*> children;
    for (int i = 0; GObj* child = next->GetChild(i); ++i) children.push_back(child);
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
}

void GameServer::RemoveCinematicMarks() {
  if (m_Container) {
    for (GObj* object : m_Container->GetObjects()) object->m_Flags &= ~static_cast<uint32_t>(GOBJ_IN_CINEMATIC);
  }
  m_CinematicMode = false;
}
