// Player profiles read from memory: the input is a "profile.xml", read as the profile menus'
// choice reads it. Every level it holds gives its model names and is applied to a player of a
// small level, whose recreated troops are then placed; the profile is written out again, and
// its game settings are set into the input document as the game menu rewrites them. The
// container, its models and the engine are set up once and live as long as the process.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Server/gameserver/GObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/player/GProfile.h"
#include "Server/support/StubServerEngine.h"
#include "core/Kernel.h"
#include "core/XmlDocument.h"
#include "fuzz/FuzzInput.h"

namespace {

void Trap(const CStr&, const CStr&) { __builtin_trap(); }

constexpr const char* kProfile = "profile.xml";

struct State {
  State() {
    g_Kernel->SetAssertHandler(Trap);
    RegisterGameServerClasses();
    GObjContainer::SetInstance(&container);
    engine.AnimatedModels = {"Soldier", "Banner"};
    engine.Level.LevelSize = 16;
    const char* models[][3] = {
        {"Player1", "GObj", "Soldier"}, {"Swordsmen", "GAllocObj", "Soldier"},
        {"Swordsman", "GAllocObj", "Soldier"}, {"Sword", "GObj", "Banner"}};
    for (const auto& [name, cls, file] : models) {
      GModelEntry entry;
      entry.ModelName = name;
      entry.Class = cls;
      entry.ModelFile = file;
      entry.Scale = 1.0f;
      container.m_Models.AddModel(entry);
    }
  }
  StubServerEngine engine;
  GObjContainer container;
};

// Only the player stays from one run to the next.
void RemoveAllBut(GObjContainer& container, GObj* kept) {
  for (GObj* object : container.GetObjects()) {
    if (object != kept) object->m_Flags |= GOBJ_DELETED;
  }
  container.RemoveDeleted();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  State& state = fuzzing::Kept<State>();
  ref_ptr<XmlDocument> document = fuzzing::ReadServedXml(kProfile, data, size);
  if (!document) return 0;

  GProfile profile;
  if (!profile.ReadDocument(document.get(), nullptr)) return 0;
  const int32_t playerId = state.container.CreateEntity(0, "Player1", CVector(), 0.0f, -1, -1);
  GObj* player = state.container.GetEntityByObjID(static_cast<uint32_t>(playerId));
  for (const auto& [levelName, unused] : profile.m_Levels) {
    std::vector<CStr> names;
    std::vector<CStr> files;
    profile.GetLevelModelNames(levelName, names, files);
    profile.ApplyLevel(player, levelName, true);
    profile.MoveProfileObjects(player, CVector(1.0f, 2.0f, 0.0f), 10.0f);
    profile.StoreLevel(player, levelName, true);
    RemoveAllBut(state.container, player);
  }
  fuzzing::StringSink sink;
  profile.BuildDocument()->Save(&sink);
  profile.WriteGameSettings(document.get());
  player->m_Flags |= GOBJ_DELETED;
  state.container.RemoveDeleted();
  return 0;
}
