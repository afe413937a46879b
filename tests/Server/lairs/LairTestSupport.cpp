/*
 * Builds the small world a lair test runs in and lets the test drive it by hand. A test loads its
 * models from an XML string, places lairs and packs into the container, and steps a lair's update
 * itself. Events and packets raised meanwhile wait in queues until the test drains them. Models
 * have to be loaded before anything is placed, because placing looks them up by name.
 */
#include "LairTestSupport.h"

void LairTest::SetUp() {
  UnitTest::SetUp();
  m_sites.RegisterClasses();
  m_sites.RegisterNames();
  UseTestClasses({LairPlayerStandIn::GetClassRecord(), GAllocObj::GetClassRecord()});
  g_ObjectPlacer = &m_placer;
  SetTimeStep(kStep);
}

void LairTest::TearDown() {
  // The global points at a member of this fixture, so it is cleared before that member is
  // destroyed.
  g_ObjectPlacer = nullptr;
  UnitTest::TearDown();
}

void LairTest::LoadLairModels(const std::string& properties, const std::string& zones, const std::string& more) {
  // The strings are pasted in unescaped: properties lands inside the opening tag and must be
  // attributes, zones must be child elements.
  LoadModels("<Models>" + UnitModel("wolf", "ColRadius=\"0.5\" WalkSpeed=\"3\"") +
             "<Troop ModelName=\"wolves\" ModelFile=\"soldier\" Type=\"TYPE_MAN\" Class=\"GTroop\" Scale=\"1\">"
             "<Properties ChildModel=\"wolf\" amount=\"2\" RANK_dist=\"1\"/></Troop>"
             "<Chest ModelName=\"bones\" ModelFile=\"soldier\" Type=\"TYPE_DECOR\" Class=\"GChest\" Scale=\"1\"/>"
             "<Lair ModelName=\"den\" ModelFile=\"soldier\" Type=\"TYPE_DECOR\" Class=\"GLair\" Scale=\"1\">"
             "<Properties " + properties + ">" + zones + "</Properties></Lair>" + more + "</Models>");
}

GLair* LairTest::PlaceLair(const CVector& pos, int32_t population) {
  const int32_t id = m_container.CreateEntity(m_container.m_Models.GetModelNum("den"), "Den", pos, 0.0f, -1, -1);
  auto* lair = dynamic_cast<GLair*>(m_container.GetEntityByObjID(static_cast<uint32_t>(id)));
  if (!lair) return nullptr;
  lair->m_Belong = GObj::kNoPlayer;
  // The default of -1 leaves the model's own value alone, while 0 is set explicitly.
  if (population >= 0) lair->SetProperty("CurPopulation", GAIParam(population));
  lair->CreateZones();
  lair->LinkToGrid();
  return lair;
}

GTroop* LairTest::AddPack(const CVector& pos, int32_t belong) {
  const int32_t id = m_container.CreateNewObject(m_container.m_Models.GetModelNum("wolves"), "Pack", pos, 0.0f, -1, belong);
  auto* troop = dynamic_cast<GTroop*>(m_container.GetEntityByObjID(static_cast<uint32_t>(id)));
  if (troop) troop->SetBelong(belong);
  return troop;
}

void LairTest::Tick(GLair& lair, int count) {
  // A step is 0.25 s, so a count of 4 advances the lair by one second.
  for (int i = 0; i < count; ++i) lair.Update(kStep, 2);
}

void LairTest::Deliver() {
  std::vector<GAIEvent> events;
  // Taking the events out first keeps the loop valid: whatever a handler records goes into the
  // emptied queue and waits for the next call.
  events.swap(m_events.Events);
  for (const GAIEvent& event : events) {
    if (GObj* recipient = m_container.GetEntityByObjID(static_cast<uint32_t>(event.RecipientID))) {
      recipient->OnEvent(event);
    }
  }
}

GAIEvent LairTest::Event(int32_t id, int32_t sender, const GAIParam& param1, const GAIParam& param2) {
  GAIEvent event;
  event.EventID = id;
  event.SenderID = sender;
  event.Param1 = param1;
  event.Param2 = param2;
  return event;
}

std::vector<int32_t> LairTest::Commands(const GTroop& troop) {
  std::vector<int32_t> ids;
  for (const AICommand& command : troop.m_Commands) ids.push_back(command.ID);
  return ids;
}

int32_t LairTest::CountObjectsOf(const char* className) const {
  int32_t n = 0;
  for (const GObj* object : m_container.GetObjects()) {
    // Objects flagged as deleted can still be in the container's list, so they are not counted.
    n += CStr(object->GetClassName()) == CStr(className) && !(object->m_Flags & GOBJ_DELETED) ? 1 : 0;
  }
  return n;
}

std::vector<LairRecord> LairTest::TakeRecords() {
  std::vector<LairRecord> records;
  while (!m_net.ServerToClient().Empty()) {
    SimpleNetPacket* packet = m_net.ServerToClient().Pop();
    const auto* bytes = reinterpret_cast<const uint8_t*>(packet);
    // The bytes are copied before the popped packet is freed. Their number comes from the packet
    // itself, as SimpleNetPacket is only the header.
    records.push_back({std::vector<uint8_t>(bytes, bytes + GetPacketSize(packet))});
    VOK_FREE(packet);
  }
  return records;
}
