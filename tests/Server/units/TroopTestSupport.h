#pragma once
// Troops for the tests of the troop AI handlers: the unit test surroundings with the troop
// handlers registered, a foot soldier model and a troop model of them, troops made as the
// container makes them, their state stacks' parameters set by hand, and the full server records
// the local view received.

#include <cstring>
#include <string>
#include <vector>

#include "Server/units/GTroop.h"
#include "Server/units/TroopAIHandlers.h"
#include "UnitTestSupport.h"

class TroopAITest : public UnitTest {
 protected:
  void SetUp() override {
    UnitTest::SetUp();
    GTroop::RegisterAIFunctions(m_ai);
  }

  // The unit model "footman" (radius 0.5, walks 2 a second) and the troop model "footmen" with
  // the attributes of its Properties element; the models' attributes (a DecisionMatrix) and the
  // troop model's children (its upgrade levels) may be added.
  void LoadTroopModels(const std::string& troopProperties, const std::string& unitAttributes = "",
                       const std::string& troopAttributes = "", const std::string& troopChildren = "") {
    LoadModels("<Models><Unit ModelName=\"footman\" ModelFile=\"soldier\" Type=\"TYPE_MAN\" Class=\"GUnit\" Scale=\"1\" " +
               unitAttributes +
               "><Properties ColRadius=\"0.5\" WalkSpeed=\"2\"/></Unit><Troop ModelName=\"footmen\" ModelFile=\"soldier\" "
               "Type=\"TYPE_MAN\" Class=\"GTroop\" Scale=\"1\" " +
               troopAttributes + "><Properties ChildModel=\"footman\" RANK_dist=\"1.5\" " + troopProperties + "/>" +
               troopChildren + "</Troop></Models>");
  }

  GTroop* MakeTroop(const CVector& pos, int32_t belong) {
    const int32_t id = m_container.CreateNewObject(m_container.m_Models.GetModelNum("footmen"), "troop", pos, 0.0f, -1, belong);
    return dynamic_cast<GTroop*>(m_container.GetEntityByObjID(static_cast<uint32_t>(id)));
  }

  static GAIParam Vec(float x, float y) {
    GAIParam p;
    p.SetVector(CVector(x, y, 0.0f));
    return p;
  }

  // The top of the inner (stack 1) or the outer (stack 2) level holds these parameters.
  static void SetInner(GTroop& troop, std::vector<GAIParam> params) {
    troop.m_Stack1.assign(1, AIStackElement{0, std::move(params)});
  }
  static void SetOuter(GTroop& troop, std::vector<GAIParam> params) {
    troop.m_Stack2.assign(1, AIStackElement{0, std::move(params)});
  }

  static int32_t Result(const GAIParam& signal) { return signal.GetInt(); }

  // The unit's current command, or an empty one.
  static AICommand Current(const GUnit& unit) {
    if (unit.m_CurCommand < 0 || static_cast<size_t>(unit.m_CurCommand) >= unit.m_Commands.size()) return AICommand();
    return unit.m_Commands[static_cast<size_t>(unit.m_CurCommand)];
  }

  // Every PACKET_SERVER record the local view received; the others are dropped.
  std::vector<CServerPacket> TakeServerRecords() {
    std::vector<CServerPacket> records;
    while (!m_net.ServerToClient().Empty()) {
      SimpleNetPacket* packet = m_net.ServerToClient().Pop();
      if (packet->PackType == PACKET_SERVER) {
        CServerPacket record;
        std::memcpy(static_cast<void*>(&record), packet, sizeof(record));
        records.push_back(record);
      }
      VOK_FREE(packet);
    }
    return records;
  }
};
