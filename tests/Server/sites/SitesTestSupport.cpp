/*
 * Builds a small level for the sites' tests and steps it by hand. SetUp writes default model and
 * trigger files and puts a fresh script server into the Kernel; a test may then replace those
 * files before StartLevel loads them into a new GameServer. Tick, Save, AddTroop and the lookups
 * work on that server's container, so they need StartLevel first, while Global asks only the
 * script server. SiteObjectTest does without a server and puts its objects straight into its own
 * container and grid.
 */
#include "SitesTestSupport.h"

#include <fstream>

#include "../../engine/script/ScriptTestSupport.h"
#include "../gameserver/GObjTestSupport.h"
#include "Server/net/SmartNetManager.h"
#include "core/Kernel.h"

rtClass* UnitStandIn::GetClassRecord() {
  // The base class is given as a function, not as a finished record, so the order in which records
  // are first built does not matter.
  static rtClass record = {"GUnit", static_cast<int32_t>(sizeof(UnitStandIn)), &UnitStandIn::CreateInstance,
                           &GAllocObj::GetClassRecord, -1, nullptr, 0};
  return &record;
}

rtClass* TroopStandIn::GetClassRecord() {
  static rtClass record = {"GTroop", static_cast<int32_t>(sizeof(TroopStandIn)), &TroopStandIn::CreateInstance,
                           &GObj::GetClassRecord, -1, nullptr, 0};
  return &record;
}

void UseSitesClasses() {
  GameServer::RegisterGameClasses();
  UseTestClasses({UnitStandIn::GetClassRecord(), TroopStandIn::GetClassRecord()});
  SitesServerPart part;
  part.RegisterClasses();
  part.RegisterNames();
}

namespace {

constexpr const char* kStone =
    "<Prop ModelName=\"Stone\" ModelFile=\"Stone\" Type=\"TYPE_DECOR\" Class=\"GAllocObj\" Scale=\"1\"/>";

// Opening the file empties it, so a second WriteModels or WriteTriggers replaces the first body.
// Binary mode keeps the line ends as written.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

}  // namespace

void SitesServerTest::SetUp() {
  UseSitesClasses();
  m_engine.Level.LevelSize = 8;
  m_engine.Level.Path = m_dir.Path().c_str();
  m_engine.Level.ServerGameObj = m_dir.File("models.xml").c_str();
  m_engine.Level.TriggersName = "triggers.xml";
  WriteModels("");
  WriteTriggers("");
  // If init fails, the assertion leaves before the Kernel gets the server, but TearDown still runs
  // and deletes it.
  m_script = script_test::NewServer();
  ASSERT_EQ(m_script->init(), SCRIPT_SUCCESS);
  g_Kernel->m_scriptServer = m_script;
}

// The game server goes first, while the script server its triggers use still exists. It is null
// when a test never started a level.
void SitesServerTest::TearDown() {
  if (m_server) m_server->Shutdown();
  m_server.reset();
  SmartNetManager::g_NetManager = nullptr;
  g_Kernel->m_scriptServer = nullptr;
  script_test::DeleteServer(m_script);
}

void SiteObjectTest::SetUp() {
  GObjTest::SetUp();
  UseSitesClasses();
  GSpatialGrid::SetInstance(&m_grid);
}

void SiteObjectTest::TearDown() {
  // The container is emptied while the grid is still installed, so objects that go away can still
  // reach it.
  m_container.Clear();
  GSpatialGrid::SetInstance(nullptr);
  GObjTest::TearDown();
}

int32_t SiteObjectTest::AddRecordModel(const char* name, const char* cls, GModelProperties* record,
                                       int32_t showModel) {
  GModelEntry entry;
  entry.ModelName = name;
  entry.Class = cls;
  entry.Scale = 1.0f;
  entry.EngineModelID = 0x2000;
  entry.ShowModel = showModel;
  entry.Properties = record;
  const int32_t modelNum = m_container.m_Models.AddModel(entry);
  // The number exists only once the table has taken the entry, so the record learns it afterwards.
  if (record) record->m_ModelNum = modelNum;
  return modelNum;
}

GObj* SiteObjectTest::Create(int32_t modelNum, const char* name, const CVector& pos, int32_t belong) {
  const int32_t id = m_container.CreateNewObject(modelNum, name, pos, 0.0f, -1, belong);
  return id == -1 ? nullptr : Find(id);
}

void SitesServerTest::WriteScene(const std::string& body) {
  m_engine.Level.ServerDyn = "scene.xml";
  WriteFile(m_dir.File("scene.xml"),
            "<?xml version=\"1.0\" ?>\n<Scene>\n<Version Number=\"1.0\"/>\n" + body + "</Scene>\n");
}

void SitesServerTest::WriteModels(const std::string& body) {
  WriteFile(m_dir.File("models.xml"), std::string("<Models>") + kStone + body + "</Models>");
}

void SitesServerTest::WriteTriggers(const std::string& body) {
  WriteFile(m_dir.File("triggers.xml"), "<?xml version=\"1.0\" ?>\n<triggers>\n" + body + "</triggers>\n");
}

void SitesServerTest::StartLevel(const std::string& saveFile) {
  if (m_server) m_server->Shutdown();
  m_server = std::make_unique<GameServer>([this] { return m_now; });
  m_server->Init();
  m_server->MergePassMaps();
  m_server->LoadLevel(SmartNetManager::MODE_LOCAL, CStr(saveFile.c_str()));
  // The counters restart with each level, but m_now runs on from the previous one.
  m_ticks = 0;
  m_time = 0.0f;
}

void SitesServerTest::Tick(int count) {
  for (int i = 0; i < count; ++i) {
    // The clock moves before the server reads it: Tick(4) takes m_now from 1000 to 2000.
    m_now += kTickMs;
    m_server->Tick();
    ++m_ticks;
    m_time += m_server->GetLastStep();
  }
}

void SitesServerTest::Save(const std::string& file) {
  GObjContainer* container = m_server->GetContainer();
  container->m_RuntimeSave = 1;
  ASSERT_TRUE(m_server->SaveScene(CStr(file.c_str())));
  container->m_RuntimeSave = 0;
}

GObj* SitesServerTest::Find(const char* name) const { return m_server->GetContainer()->GetEntityByObjName(name); }

GTrigger* SitesServerTest::Trigger(const char* name) const { return RT_DYNCAST(Find(name), GTrigger); }

GLocation* SitesServerTest::Location(const char* name) const { return RT_DYNCAST(Find(name), GLocation); }

TroopStandIn* SitesServerTest::AddTroop(const CVector& pos, int32_t belong) {
  GObjContainer* container = m_server->GetContainer();
  auto* troop = new TroopStandIn();
  troop->AddRef();
  troop->m_Belong = belong;
  // The troop is added before its unit, whose m_ParentID copies the troop's object number.
  container->Add(troop, -1);
  auto* unit = new UnitStandIn();
  unit->AddRef();
  unit->m_Belong = belong;
  unit->m_ParentID = troop->m_ObjID;
  container->Add(unit, -1);
  unit->MoveTo(pos);
  troop->m_Pos = pos;
  return troop;
}

UnitStandIn* SitesServerTest::UnitOf(const TroopStandIn& troop) const {
  for (GObj* object : m_server->GetContainer()->GetObjects()) {
    // The cast is unchecked: the first child found must be a UnitStandIn, as AddTroop makes it.
    if (object && object->m_ParentID == troop.m_ObjID) return static_cast<UnitStandIn*>(object);
  }
  return nullptr;
}

int32_t SitesServerTest::Global(const std::string& name) {
  std::vector<funcArg> values = script_test::EvalIn(m_script, name);
  if (values.empty() || values[0].GetType() != ARGTYPE_FLOAT) return -1;
  // Fractions are cut off, so 2.75 gives 2.
  return static_cast<int32_t>(values[0].GetFloat());
}
