/*
 * Runs a real GameServer for each test over stub engine services and a clock the test moves by
 * hand. SetUp registers the classes before it builds and starts the server; a test then fills the
 * model table, creates players from it and drives them with queued client commands or with single
 * ticks. Packets gather in the net manager's server-to-client queue until TakePackets drains it,
 * so a drain shows what was sent since the one before.
 */
#include "PlayerFixture.h"

#include <algorithm>

#include "Server/support/QueuedCommand.h"
#include "Server/support/TestClasses.h"
#include "core/Hooks.h"

void PlayerTest::SetUp() {
  m_engine.Level.LevelSize = 16;
  m_engine.Level.PassMapSize = 2;
  GameServer::RegisterGameClasses();
  // The profile tests of this program put a stand-in under the player's name.
  UseTestClasses({GPlayer::GetClassRecord(), UnitStandIn::GetClassRecord(), GTroop::GetClassRecord(),
                  GArmy::GetClassRecord(), MagicStandIn::GetClassRecord()});
  // TakePackets reads through this global, so the manager must come from the server built below,
  // not from an earlier test.
  ASSERT_EQ(SmartNetManager::g_NetManager, nullptr);
  m_server = std::make_unique<GameServer>([this] { return m_now; });
  m_server->Init();
  m_server->SetStarted(true);
}

void PlayerTest::TearDown() { m_server.reset(); }

int32_t PlayerTest::AddModel(const char* name, const char* cls, GModelProperties* record) {
  GModelEntry entry;
  entry.ModelName = name;
  entry.Class = cls;
  entry.Scale = 1.0f;
  entry.EngineModelID = ServerEngineServices::kAnimatedModelBase;
  entry.Properties = record;
  const int32_t modelNum = Container().m_Models.AddModel(entry);
  // The number exists only once the table has taken the entry, so it is written back to the record
  // afterwards.
  if (record) record->m_ModelNum = modelNum;
  return modelNum;
}

int32_t PlayerTest::AddSpell(const char* name, int32_t manaCost, int32_t school) {
  return AddModel(name, "GFlyMagic", new FakeSpellRecord(manaCost, school));
}

int32_t PlayerTest::AddPlayerModel(GPlayerModelProperties* record) { return AddModel("Player1", "GPlayer", record); }

GPlayer* PlayerTest::CreatePlayer(int32_t modelNum, int32_t belong) {
  const int32_t id = Container().CreateEntity(modelNum, "Player1", CVector(0.0f, 0.0f, 0.0f), 0.0f, -1, -1);
  GPlayer* player = RT_DYNCAST(Container().GetEntityByObjID(static_cast<uint32_t>(id)), GPlayer);
  if (player) player->SetBelong(belong);
  return player;
}

GPlayer* PlayerTest::CreatePlainPlayer() { return CreatePlayer(AddPlayerModel(new GPlayerModelProperties())); }

UnitStandIn* PlayerTest::AddUnit(const CVector& pos, int32_t belong) {
  UnitStandIn* unit = AddObject<UnitStandIn>(belong);
  unit->m_ColRadius = 0.0f;
  unit->MoveTo(pos);
  return unit;
}

void PlayerTest::Command(uint8_t command, int32_t arg1, int32_t arg2) {
  QueueClientCommand(command, arg1, arg2);
  m_server->ProcessClientCommands();
}

void PlayerTest::Step(GPlayer& player, uint32_t ms) {
  m_now += ms;
  // The clock counts milliseconds and Update takes seconds: a step of 250 moves m_now by 250 and
  // passes 0.25.
  player.Update(static_cast<float>(ms) * 0.001f, GameServer::kUpdateKind);
  player.SendState();
}

std::vector<Sent> PlayerTest::TakePackets() {
  std::vector<Sent> sent;
  PacketQueue& queue = SmartNetManager::g_NetManager->ServerToClient();
  while (!queue.Empty()) {
    SimpleNetPacket* packet = queue.Pop();
    const auto* bytes = reinterpret_cast<const uint8_t*>(packet);
    sent.push_back({packet->ObjID, packet->Command, packet->PackType,
                    std::vector<uint8_t>(bytes, bytes + GetPacketSize(packet))});
    VOK_FREE(packet);
  }
  return sent;
}

std::vector<Sent> PlayerTest::TakePackets(uint8_t command) {
  std::vector<Sent> all = TakePackets();
  // The queue is already empty here: packets of other commands are dropped, and a second call for
  // another command finds none of them.
  all.erase(std::remove_if(all.begin(), all.end(), [command](const Sent& sent) { return sent.Command != command; }),
            all.end());
  return all;
}
