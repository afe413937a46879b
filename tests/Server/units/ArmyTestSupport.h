#pragma once
// Troops of four professions (sword melee, bow range, farmer civilians, golems of none), a
// troop model without units, armies made of them, and a player who owns them: a stand-in of
// the player class that banks its gold and whose peer is the local view.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "Server/gameserver/ContainerScriptServices.h"
#include "Server/support/OuterStates.h"
#include "Server/support/TestClasses.h"
#include "Server/units/GArmy.h"
#include "Server/units/GTroop.h"
#include "UnitTestSupport.h"

inline constexpr char kPlayerStandIn[] = "GPlayer";

class ArmyPlayer : public NamedStandIn<ArmyPlayer, kPlayerStandIn, GObj> {
 public:
  int ApplyModifier(const GModifier& modifier) override {
    if (modifier.PropertyName != CStr("gold")) return GObj::ApplyModifier(modifier);
    modifier.ApplyToFloat(Gold, Gold);
    return 1;
  }
  float Gold = 0.0f;
};

// Every player's peer is the local view.
class LocalPeerServices final : public ContainerScriptServices {
 public:
  LocalPeerServices() { SetContainerScriptServices(this); }
  ~LocalPeerServices() override { SetContainerScriptServices(nullptr); }
  LocalPeerServices(const LocalPeerServices&) = delete;
  LocalPeerServices& operator=(const LocalPeerServices&) = delete;

  void QueryRadius(std::vector<GObj*>& out, const CVector&, float) override { out.clear(); }
  GRelationship* GetRelations() override { return nullptr; }
  int32_t GetPlayerPeer(GObj*) override { return 0; }
};

class ArmyTest : public UnitTest {
 protected:
  void SetUp() override {
    UnitTest::SetUp();
    UseTestClasses({ArmyPlayer::GetClassRecord()});
    LoadModels("<Models>" + Unit("swordsman", "PROF_MELEE", "1", "2") + Unit("archer", "PROF_RANGE", "0.5", "3") +
               Unit("peasant", "PROF_CIVILIAN", "0.5", "2") + Unit("golem", "", "1", "1") + Troop("swords", "swordsman") +
               Troop("bows", "archer") + Troop("farmers", "peasant") + Troop("golems", "golem") + Troop("banner", "") +
               "</Models>");
  }

  static std::string Unit(const std::string& name, const std::string& profession, const std::string& radius,
                          const std::string& speed) {
    return "<Unit ModelName=\"" + name + "\" ModelFile=\"soldier\" Type=\"TYPE_MAN\" Profession=\"" + profession +
           "\" Class=\"GUnit\" Scale=\"1\"><Properties ColRadius=\"" + radius + "\" WalkSpeed=\"" + speed +
           "\" maxhp=\"100\"/></Unit>";
  }

  static std::string Troop(const std::string& name, const std::string& unit) {
    return "<Troop ModelName=\"" + name + "\" ModelFile=\"soldier\" Type=\"TYPE_MAN\" Class=\"GTroop\" Scale=\"1\">"
           "<Properties ChildModel=\"" + unit + "\" amount=\"4\" RANK_dist=\"3.5\" lp=\"2\"/></Troop>";
  }

  GTroop* AddTroop(const char* model, const CVector& pos, int32_t belong = 1) {
    const int32_t id = m_container.CreateNewObject(m_container.m_Models.GetModelNum(model), "troop", pos, 0.0f, -1, belong);
    return dynamic_cast<GTroop*>(m_container.GetEntityByObjID(static_cast<uint32_t>(id)));
  }

  template <class T>
  T* AddObject(int32_t belong) {
    T* object = new T();
    object->AddRef();
    object->m_Belong = belong;
    m_container.Add(object, -1);
    return object;
  }

  // An army of the troops, in this order.
  GArmy* AddArmy(std::initializer_list<GTroop*> troops, int32_t belong = 1) {
    auto* army = AddObject<GArmy>(belong);
    for (GTroop* troop : troops) army->AddChild(troop);
    return army;
  }

  // The army joins a player of its owner.
  ArmyPlayer* GiveToPlayer(GObj& object) {
    auto* player = AddObject<ArmyPlayer>(object.m_Belong);
    object.m_ParentID = player->m_ObjID;
    return player;
  }

  // The troop's outer state becomes the named one with the parameter.
  void PutInState(GTroop& troop, const char* state, const GAIParam& param) { m_states.Put(troop, state, param); }

  // The sound records sent to the local view.
  std::vector<SentPacket> TakeSounds() {
    std::vector<SentPacket> sounds;
    for (SentPacket& packet : TakePackets()) {
      if (packet.Command == SRV_CMD_UPDATESOUND) sounds.push_back(packet);
    }
    return sounds;
  }

  LocalPeerServices m_peers;
  OuterStates m_states;
};
