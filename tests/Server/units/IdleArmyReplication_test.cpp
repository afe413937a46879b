// Armies that stand idle on a headless game server replicate nothing but their units' idle
// animations: once every object sent its first state and the troops stood still in their
// formations, whole ticks of the server (AI steps, events, the troops' and units' updates) and
// their replication send no record of a troop, an army or a position, and a unit sends one
// record for each change of the animation it plays (standing, looking around, menacing), never
// one that repeats what it sent before.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "BattleFieldTest.h"

namespace battle {
namespace {

constexpr int32_t kTroops = 10;
// 20 s for the troops to form up (the last of them walks for 12 s) and every object to send
// its first state.
constexpr int32_t kSettleTicks = 200;
constexpr int32_t kIdleTicks = 300;

class IdleArmyReplicationTest : public BattleFieldTest {
 protected:
  // The animation each unit of the armies plays, by unit id.
  static std::map<int32_t, int32_t> Actions(const std::vector<GArmy*>& armies) {
    std::map<int32_t, int32_t> actions;
    for (const GArmy* army : armies) {
      for (const GTroop* troop : army->GetTroops()) {
        for (const GTroop::UnitEntry& entry : troop->GetUnits()) actions[entry.Unit->m_ObjID] = entry.Unit->m_ActionID;
      }
    }
    return actions;
  }
};

TEST_F(IdleArmyReplicationTest, TwoIdleArmiesOutOfSightSendOnlyTheirUnitsAnimationChanges) {
  Player* first = m_field->Add<Player>(1);
  Player* second = m_field->Add<Player>(2);
  // Enemies 100 units apart, beyond the 20 units the soldiers see.
  const std::vector<GArmy*> armies = {m_field->AddArmy(*first, "Swordsmen", kTroops, -50.0f),
                                      m_field->AddArmy(*second, "Militia", kTroops, 50.0f)};
  for (const GArmy* army : armies) ASSERT_EQ(army->GetTroops().size(), static_cast<size_t>(kTroops));

  int64_t firstBytes = 0;
  m_field->WatchSent([&firstBytes](const SimpleNetPacket& packet) { firstBytes += GetPacketSize(&packet); });
  for (int32_t tick = 0; tick < kSettleTicks; ++tick) m_field->Tick();
  // Every troop and unit sent itself at least once.
  EXPECT_GT(firstBytes, static_cast<int64_t>(2 * kTroops * 10 * sizeof(CPositionPacket)));

  // The animation records each unit sent, in order, and whatever else anyone sent.
  std::map<int32_t, std::vector<int32_t>> sentActions;
  std::vector<std::string> unexpected;
  m_field->WatchSent([&](const SimpleNetPacket& packet) {
    const auto* unit = dynamic_cast<const GUnit*>(m_field->Container().GetEntityByObjID(static_cast<uint32_t>(packet.ObjID)));
    if (unit && packet.PackType == PACKET_SERVER && packet.Command == SRV_CMD_UPDATEUNIT) {
      sentActions[packet.ObjID].push_back(reinterpret_cast<const CServerPacket&>(packet).Action);
      return;
    }
    unexpected.push_back("object " + std::to_string(packet.ObjID) + " record " + std::to_string(packet.Command) +
                         " type " + std::to_string(packet.PackType));
  });
  // The animations the units went through, as each tick's replication saw them.
  std::map<int32_t, int32_t> last = Actions(armies);
  std::map<int32_t, std::vector<int32_t>> changes;
  for (int32_t tick = 0; tick < kIdleTicks; ++tick) {
    m_field->Tick();
    for (const auto& [id, action] : Actions(armies)) {
      if (action != last[id]) changes[id].push_back(action);
      last[id] = action;
    }
  }

  EXPECT_EQ(unexpected.size(), 0u) << "the first: " << (unexpected.empty() ? std::string() : unexpected.front());
  EXPECT_EQ(sentActions, changes);
  // The idle animations happen: this is no army that sends nothing because nothing runs.
  EXPECT_FALSE(changes.empty());
  for (const GArmy* army : armies) EXPECT_EQ(army->GetUnitCount(), kTroops * 9);
}

}  // namespace
}  // namespace battle
