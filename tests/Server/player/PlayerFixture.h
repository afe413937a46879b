#pragma once
// A headless game server for the tests of the player's mage: the player library installed,
// a hand clock, a small model table built by the test (a mage model, spells, an army model),
// the real army class, troops that note the perks offered to them, stand-ins for the unit and
// spell classes, and the packets the server sent to the local view.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "Server/gameserver/GAllocObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameServer.h"
#include "Server/net/SmartNetManager.h"
#include "Server/player/GPlayer.h"
#include "Server/player/GPlayerModelProperties.h"
#include "Server/player/GProfile.h"
#include "Server/player/PlayerServerPart.h"
#include "Server/support/StubEventRunner.h"
#include "Server/support/StubServerEngine.h"
#include "Server/support/TestClasses.h"
#include "Server/units/GArmy.h"
#include "Server/units/GTroop.h"

// Stand-ins of the classes that the unit and spell libraries own.
inline constexpr char kStandInUnit[] = "GUnit";
inline constexpr char kStandInMagic[] = "GMagic";

class UnitStandIn : public NamedStandIn<UnitStandIn, kStandInUnit, GAllocObj> {};

// A troop of the real class, without units, that notes the perks offered to it.
class TroopStandIn : public GTroop {
 public:
  int AcceptPerk(const GPerk& perk, bool) override {
    PerksOffered.push_back(perk.ID);
    return 1;
  }
  std::vector<int32_t> PerksOffered;
};

class MagicStandIn : public NamedStandIn<MagicStandIn, kStandInMagic, GObj> {};

// A spell model's record as far as the player reads it.
class FakeSpellRecord final : public GModelProperties {
 public:
  FakeSpellRecord(int32_t manaCost, int32_t school) : m_manaCost(manaCost), m_school(school) {}
  bool GetSpellStatistics(int32_t& manaCost, int32_t& power) const override {
    manaCost = m_manaCost;
    power = 0;
    return true;
  }
  int32_t GetMagicSchool() const override { return m_school; }

 private:
  int32_t m_manaCost;
  int32_t m_school;
};

// The header of a sent packet and its bytes.
struct Sent {
  int32_t ObjID;
  uint8_t Command;
  uint8_t PackType;
  std::vector<uint8_t> Bytes;

  template <class Packet>
  Packet As() const {
    Packet packet;
    EXPECT_EQ(Bytes.size(), sizeof(Packet));
    std::memcpy(static_cast<void*>(&packet), Bytes.data(), std::min(Bytes.size(), sizeof(Packet)));
    return packet;
  }
};

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A spell model with its mana cost and school.
  int32_t AddSpell(const char* name, int32_t manaCost, int32_t school = 0);
  int32_t AddModel(const char* name, const char* cls, GModelProperties* record = nullptr);
  // The mage model "Player1" with the record; the test fills the record first.
  int32_t AddPlayerModel(GPlayerModelProperties* record);
  // A player of the model, owned by the player id.
  GPlayer* CreatePlayer(int32_t modelNum, int32_t belong = 1);
  // A mage of a plain model: mana 100 of 100, mpr 5.
  GPlayer* CreatePlainPlayer();
  UnitStandIn* AddUnit(const CVector& pos, int32_t belong);
  template <class T>
  T* AddObject(int32_t belong) {
    T* object = new T();
    object->AddRef();
    object->m_Belong = belong;
    m_server->GetContainer()->Add(object, -1);
    return object;
  }
  // The player's client sends the command with its first two arguments; the server routes it.
  void Command(uint8_t command, int32_t arg1, int32_t arg2 = 0);
  // Moves the clock and runs the player's tick and its send.
  void Step(GPlayer& player, uint32_t ms);
  // Every packet sent to the local view since the last call.
  std::vector<Sent> TakePackets();
  // Those of one command.
  std::vector<Sent> TakePackets(uint8_t command);
  GObjContainer& Container() const { return *m_server->GetContainer(); }

  uint32_t m_now = 1000;
  PlayerServerPart m_part;
  StubServerEngine m_engine;
  StubEventRunner m_events;
  std::unique_ptr<GameServer> m_server;
};
