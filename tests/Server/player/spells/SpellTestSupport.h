#pragma once
// A headless game server for the spells' tests: the stub engine on a map of 4 cells a side
// (server x and y from -64 to 64, flat ground at client height 0 unless a test raises it),
// a relations table in which players 1 and 2 are allies and 1 and 3 neutral, stand-ins for the
// unit, troop and player classes, the spells' classes and records, and a local net manager
// whose packets the test reads.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Server/gameserver/GAllocObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameServer.h"
#include "Server/gameserver/MagicTargetServices.h"
#include "Server/net/SmartNetManager.h"
#include "Server/support/StubEventRunner.h"
#include "Server/support/StubServerEngine.h"

class GMagicModelProperties;

namespace spells_test {

// Stand-ins for the classes of the unit library and the player's mage, known by their names.
// Keeps its blocked-magic record as the unit's "blockedmagic" modifiers change it.
class GUnit : public GAllocObj {
  RT_DECLARE_CLASS(GUnit)

 public:
  int ApplyModifier(const GModifier& modifier) override;

  std::map<int32_t, int32_t> BlockedMagic;
};

// Holds its units as children, in order.
class GTroop : public GObj {
  RT_DECLARE_CLASS(GTroop)

 public:
  GObj* GetChild(int index) override;
  int AddChild(GObj* child) override;
  bool RemoveChild(GObj* child) override;

  std::vector<int32_t> Units;
};

class GPlayer : public GAllocObj {
  RT_DECLARE_CLASS(GPlayer)

 public:
  int AddChild(GObj* child) override;

  std::vector<int32_t> Children;
  int32_t UsedLP = 0;
  int32_t LP = 0;
};

// The unit library's answers, as plain tables.
class FakeMagicTargets final : public MagicTargetServices {
 public:
  FakeMagicTargets() { SetMagicTargetServices(this); }
  ~FakeMagicTargets() override { SetMagicTargetServices(nullptr); }
  FakeMagicTargets(const FakeMagicTargets&) = delete;
  FakeMagicTargets& operator=(const FakeMagicTargets&) = delete;

  int32_t GetUnitTypeMask(int32_t unitModelNum) override { return Find(TypeMasks, unitModelNum, 0); }
  int32_t GetTroopUnitModel(int32_t troopModelNum) override { return Find(TroopUnits, troopModelNum, -1); }
  int32_t GetTroopLP(int32_t troopModelNum) override { return Find(TroopLP, troopModelNum, 0); }
  int32_t GetBlockedMagicAmount(GObj& unit, int32_t magicModelNum) override;
  int32_t GetUsedLP(GObj& player) override;
  int32_t GetLP(GObj& player) override;

  std::map<int32_t, int32_t> TypeMasks;
  std::map<int32_t, int32_t> TroopUnits;
  std::map<int32_t, int32_t> TroopLP;

 private:
  static int32_t Find(const std::map<int32_t, int32_t>& table, int32_t key, int32_t fallback) {
    auto found = table.find(key);
    return found == table.end() ? fallback : found->second;
  }
};

// Each modifier as "<name> <operation> <value>".
std::vector<std::string> DescribeModifiers(const std::vector<GModifier>& modifiers);

// One packet the clients received, as its bytes.
struct SentPacket {
  std::vector<uint8_t> Bytes;

  const SimpleNetPacket& Header() const { return *reinterpret_cast<const SimpleNetPacket*>(Bytes.data()); }
  // The record of a PACKET_SERVER packet.
  CServerPacket Server() const;
};

class SpellTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  GObjContainer& Container() const { return *m_server->GetContainer(); }
  GObj* Find(int32_t id) const;

  // A model of the class without a record; its number.
  int32_t AddModel(const char* name, const char* className);
  int32_t AddUnitModel(const char* name, int32_t typeMask);
  int32_t AddTroopModel(const char* name, int32_t unitModel, int32_t lp);
  // A model of the spell class whose record is read from the model element's text, with its
  // names resolved; its number.
  int32_t AddSpellModel(const char* name, const char* className, const std::string& modelXml);
  const GMagicModelProperties& SpellModel(int32_t modelNum) const;

  GPlayer* AddPlayer(int32_t belong, const CVector& pos);
  // The host's player: the slot "Player1" that the level load finds and gives the host's peer.
  GPlayer* AddHostPlayer(int32_t belong, const CVector& pos);
  GTroop* AddTroop(int32_t belong, GObj* parent = nullptr, int32_t modelNum = -1);
  GUnit* AddUnit(int32_t belong, const CVector& pos, GTroop* troop = nullptr, int32_t modelNum = -1);
  // A spell made as a caster makes it, from its model.
  template <class Spell>
  Spell* CreateSpell(int32_t modelNum, const CVector& pos, int32_t parentId, int32_t belong) {
    const int32_t id = Container().CreateNewObject(modelNum, "", pos, 0.0f, parentId, belong);
    return dynamic_cast<Spell*>(Find(id));
  }

  // The packets the clients received since the last call.
  std::vector<SentPacket> TakePackets();
  // The engine models of the effects created since the last call.
  std::vector<int32_t> TakeEffects();

  uint32_t m_now = 1000;
  SmartNetManager m_net;
  StubServerEngine m_engine;
  StubEventRunner m_events;
  FakeMagicTargets m_targets;
  std::unique_ptr<GameServer> m_server;
  // The engine models of the effect names: "fx_fire", "fx_heal", "fx_start".
  static constexpr int32_t kFire = ServerEngineServices::kAnimatedModelBase;
  static constexpr int32_t kHeal = kFire + 1;
  static constexpr int32_t kStart = kFire + 2;
  // The engine models of the spell models and of every other model.
  static constexpr int32_t kSpellModel = kFire + 0x20;
  static constexpr int32_t kOtherModel = kFire + 0x10;
};

}  // namespace spells_test
