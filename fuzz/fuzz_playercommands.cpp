// The players' commands reaching the real mage of the sample level, with the AI, the units and
// the sites of the program's game: the input is cut into records as a peer's stream is, each
// record goes into the local view's command queue, and the server takes them in one frame and
// ticks. The mage gets a troop of swordsmen that carries and wears stone skins and carries
// gold, for the inventory commands, and a new one whenever that troop is gone or no longer its. Whatever the records hold, the queue is
// empty afterwards, Player1 is still the mage, its quick bar's three lists have one length,
// its mana stays finite and within its ceiling, its gold never goes below zero, every army it
// leads is its own and every troop of those armies is a live object of the container. The game
// runs on from run to run.

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "CommandFuzz.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/ai/AIServerPart.h"
#include "Server/gameserver/GameServer.h"
#include "Server/param/Repository.h"
#include "Server/player/GPlayer.h"
#include "Server/player/PlayerServerPart.h"
#include "Server/sites/SitesServerPart.h"
#include "Server/support/StubServerEngine.h"
#include "Server/units/GArmy.h"
#include "Server/units/GTroop.h"
#include "Server/units/UnitsServerPart.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"

namespace {

void Trap(const CStr&, const CStr&) { __builtin_trap(); }

// The sample level as its description file names it, without its triggers and its
// passability file: the commands meet the objects of its scene on open ground.
void DescribeSampleLevel(StubServerEngine& engine) {
  if (chdir(VISKORD_SOURCE_DIR) != 0) __builtin_trap();
  Kernel::Instance()->GetFileSystem()->AddDirectory("data", "*.*");
  if (!engine.AddServerList("data\\models\\servers.xml")) __builtin_trap();
  if (!engine.ReadLevelFile("data\\maps\\greenvale.ssl")) __builtin_trap();
  ServerLevelDescription& level = engine.Level;
  level.PassMap = CStr();
  level.PassMapSize = 2;
  level.TriggersName = CStr();
}

struct Game {
  Game() {
    DescribeSampleLevel(Engine);
    GameServer::RegisterGameClasses();
    Server.Init();
    Server.MergePassMaps();
    Server.LoadLevel(SmartNetManager::MODE_LOCAL, CStr());
  }

  StubServerEngine Engine;
  AIServerPart Ai;
  UnitsServerPart Units;
  SitesServerPart Sites;
  PlayerServerPart Part;
  uint32_t Now = 0;
  GameServer Server{[this] { return Now; }};
};

GPlayer* Mage(const GameServer& server) {
  return RT_DYNCAST(server.GetContainer()->GetEntityByObjName("Player1"), GPlayer);
}

// The troop last given, while it lives and is the mage's.
bool HasGivenTroop(const GObjContainer& container, int32_t id, const GPlayer& mage) {
  const GObj* troop = id < 0 ? nullptr : container.GetEntityByObjID(static_cast<uint32_t>(id));
  return troop && troop->IsAlive() && troop->m_Belong == mage.m_Belong;
}

void GiveTroop(GameServer& server) {
  static int32_t given = -1;
  GPlayer* mage = Mage(server);
  GObjContainer& container = *server.GetContainer();
  const int32_t swordsmen = container.m_Models.GetModelNum("Swordsmen");
  const int32_t stoneSkin = container.m_Models.GetModelNum("StoneSkin");
  const int32_t gold = container.m_Models.GetModelNum("Gold");
  if (!mage || HasGivenTroop(container, given, *mage) || swordsmen < 0 || stoneSkin < 0 || gold < 0) return;
  given = container.CreateNewObject(swordsmen, "Swordsmen", mage->m_Pos, 0.0f, -1, mage->m_Belong);
  GTroop* troop = RT_DYNCAST(container.GetEntityByObjID(static_cast<uint32_t>(given)), GTroop);
  if (!troop) return;
  troop->m_Repository.AddItem(RepositoryItem(stoneSkin, 2));
  troop->m_Repository.AddItem(RepositoryItem(gold, 50));
  troop->EquipArtifact(0);
  mage->AddChild(troop);
}

void CheckMage(const GameServer& server) {
  const GPlayer* mage = Mage(server);
  if (!mage) __builtin_trap();
  const std::size_t bar = mage->MagicList.size();
  if (mage->m_QuickCharges.size() != bar || mage->m_QuickMaxCharges.size() != bar) __builtin_trap();
  if (!std::isfinite(mage->Mana) || mage->Mana > std::fmax(mage->MaxMana, 0.0f)) __builtin_trap();
  if (mage->Gold < 0) __builtin_trap();
  for (const GArmy* army : mage->GetArmies()) {
    if (army->m_Belong != mage->m_Belong) __builtin_trap();
    for (GTroop* troop : army->GetTroops()) {
      if (server.GetContainer()->GetEntityByObjID(static_cast<uint32_t>(troop->m_ObjID)) != troop) __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Kernel::Instance()->SetAssertHandler(Trap);
  static Game game;
  GiveTroop(game.Server);
  RunCommandFrame(game.Server, game.Now, data, size);
  CheckMage(game.Server);
  return 0;
}
