#pragma once
// A lair's surroundings for the tests: the units' level (real troops of wolves, the AI
// manager, the local net manager, the grids, a recording event queue) with the sites' classes
// registered, a placer for dropped treasure, and a stand-in for the player class of a later
// library. Events the queue recorded are delivered by hand (Deliver).

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../units/UnitTestSupport.h"
#include "Server/gameserver/LevelObjectPlacer.h"
#include "Server/gameserver/PlayerServices.h"
#include "Server/sites/GLair.h"
#include "Server/sites/GLocation.h"
#include "Server/sites/SitesServerPart.h"
#include "Server/support/TestClasses.h"
#include "Server/units/GTroop.h"

inline constexpr char kLairPlayerName[] = "GPlayer";

class LairPlayerStandIn final : public NamedStandIn<LairPlayerStandIn, kLairPlayerName, GObj> {};

// Every player is controlled by the host's own peer, whose packets the test reads.
class LairPlayerServices final : public PlayerServices {
 public:
  LairPlayerServices() { SetPlayerServices(this); }
  ~LairPlayerServices() override { SetPlayerServices(nullptr); }
  int32_t GetPeerId(GObj&) override { return kPeer; }
  void SetModelPlayerId(GObj&, int32_t) override {}
  GObj* GetFirstArmy(GObj&) override { return nullptr; }
  GObj* GetFirstSpell(GObj&) override { return nullptr; }
  void EndSpellEffect(GObj&) override {}
  bool LaunchSpell(GObj& spell, const CVector& from, GObj& target) override {
    Launched.push_back({spell.m_ObjID, target.m_ObjID, from});
    return true;
  }

  static constexpr int32_t kPeer = 0;
  struct Launch {
    int32_t Spell = -1;
    int32_t Target = -1;
    CVector From;
  };
  std::vector<Launch> Launched;
};

// A packet the server sent to the local view, with its bytes.
struct LairRecord {
  SimpleNetPacket Header() const {
    SimpleNetPacket header;
    std::memcpy(&header, Bytes.data(), sizeof(header));
    return header;
  }
  template <class Record>
  Record As() const {
    Record record;
    std::memcpy(static_cast<void*>(&record), Bytes.data(), std::min(sizeof(record), Bytes.size()));
    return record;
  }
  std::vector<uint8_t> Bytes;
};

class LairTest : public UnitTest {
 protected:
  static constexpr float kStep = 0.25f;

  void SetUp() override;
  void TearDown() override;

  // The wolves, a pack troop of two, the treasure chest, and lair models: "den" with the
  // attributes of its Properties element and its zones; then the further model elements.
  void LoadLairModels(const std::string& properties, const std::string& zones = "", const std::string& more = "");
  // A lair made as the level loader makes it: from its model, owned by nobody, with the
  // pending home population set before its zones and monsters are created.
  GLair* PlaceLair(const CVector& pos, int32_t population = -1);
  // An enemy pack of the player at the position.
  GTroop* AddPack(const CVector& pos, int32_t belong);
  // The lair's update with the AI manager's step.
  void Tick(GLair& lair, int count = 1);
  // Hands the recorded events to their recipients and forgets them.
  void Deliver();
  static GAIEvent Event(int32_t id, int32_t sender, const GAIParam& param1, const GAIParam& param2 = GAIParam());
  // The ids of the troop's commands, oldest first.
  static std::vector<int32_t> Commands(const GTroop& troop);
  int32_t CountObjectsOf(const char* className) const;
  // Every packet sent to the local view since the last call.
  std::vector<LairRecord> TakeRecords();

  SitesServerPart m_sites;
  LevelObjectPlacer m_placer;
  LairPlayerServices m_players;
};
