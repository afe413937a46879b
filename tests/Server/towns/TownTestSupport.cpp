/*
 * Builds a small level as XML text in a temporary folder, runs a game server on it and gives tests
 * the means to move time, find objects and read what was sent. SetUp prepares the stub engine,
 * StartLevel writes the files and loads them into a new server, and Tick drives it with a clock
 * the fixture owns. The model and asset names in the XML must match those given to the stub engine
 * and those the tests look up.
 */
#include "TownTestSupport.h"

#include <cstring>
#include <fstream>

#include "Server/gameserver/GObjContainer.h"
#include "Server/net/SmartNetManager.h"
#include "Server/units/GTroop.h"
#include "core/Hooks.h"

namespace {

// The one unit model: each troop model below names it as its ChildModel.
constexpr const char* kUnit =
    "<Unit ModelName=\"Peasant\" ModelFile=\"Soldier\" Type=\"TYPE_MAN\" Class=\"GUnit\" Scale=\"1\">"
    "<Properties ColRadius=\"0.45\" AngleSpeed=\"300\" maxhp=\"50\" hpr=\"0.5\" mpr=\"0\" WalkSpeed=\"2\""
    " RunSpeed=\"4.5\" fov=\"15\" AttackRadius=\"8\" Attack=\"30\" Armor=\"0\" MeleeDamage=\"3 6\" ShotDist=\"1.5\""
    " AttackDelay=\"2.5\" /></Unit>";

// The extra attributes are pasted straight after the Price value, so they must begin with a space
// to keep the XML well formed.
std::string Troop(const std::string& name, const std::string& type, int amount, const std::string& more = "") {
  return "<Troop ModelName=\"" + name + "\" ModelFile=\"Soldier\" Type=\"" + type + "\" Class=\"GTroop\" Scale=\"1\">"
         "<Properties ChildModel=\"Peasant\" amount=\"" + std::to_string(amount) + "\" Price=\"100\"" + more +
         " /></Troop>";
}

std::string Goods(const std::string& name, const std::string& type) {
  return "<Chest ModelName=\"" + name + "\" ModelFile=\"Chest\" Type=\"TYPE_DECOR\" Class=\"GChest\" Scale=\"1\">"
         "<Properties ResourceType=\"" + type + "\" /></Chest>";
}

// A village that needs wood to grow into a town, whose sell list holds eleven troop models.
constexpr const char* kTownProperties =
    "<Properties ReproductTimeOut=\"30\" ProsperityReg=\"0.55\" fov=\"25\" TownLevelUpEffect=\"Rune 2\">"
    "<zone action=\"enter\" offset=\"10 0 0\" radius=\"3\" />"
    "<zone action=\"deploy\" offset=\"20 0 0\" radius=\"3\" />"
    "<zone action=\"square\" offset=\"-15 0 0\" radius=\"6\" />"
    "<Level Name=\"Village\" Population=\"20\" Peasants=\"Peasants\" Guards=\"Guards\" Consumption=\"Food 1\""
    " Production=\"Food 1; Gold 10\" NeedResource=\"Wood 5\" SellList=\"Peasants; Guards 0\" />"
    "<Level Name=\"Town\" SellList=\"T1; T2; T3; T4; T5; T6; T7; T8; T9; Peasants; Guards\" ModelFile=\"Castle\" />"
    "</Properties>";

// The stream closes on return, so the text is on disk before the server opens the file.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

}  // namespace

int32_t TownSent::ObjID() const { return Int(0); }

// Copies the bytes because fields lie at odd offsets such as 31 and 35, where a direct read could
// be misaligned. The caller must keep offset + 4 within the record; nothing here checks it.
int32_t TownSent::Int(std::size_t offset) const {
  int32_t value = 0;
  std::memcpy(&value, Bytes.data() + offset, sizeof(value));
  return value;
}

uint16_t TownSent::Word(std::size_t offset) const {
  uint16_t value = 0;
  std::memcpy(&value, Bytes.data() + offset, sizeof(value));
  return value;
}

void TownServerTest::SetUp() {
  GameServer::RegisterGameClasses();
  m_engine.AnimatedModels = {"Soldier"};
  m_engine.StaticModels = {"House", "Castle", "Chest", "Rock"};
  m_engine.Prefabs = {"Rune"};
  m_engine.Level.LevelSize = 8;
  m_engine.Level.Path = m_dir.Path().c_str();
  m_engine.Level.ServerGameObj = m_dir.File("models.xml").c_str();
  m_engine.Level.ServerDyn = "scene.xml";
  // Set here, so a test replaces the properties after SetUp and before StartLevel, which writes
  // them out.
  m_townProperties = kTownProperties;
}

void TownServerTest::TearDown() {
  if (m_server) m_server->Shutdown();
  m_server.reset();
  // TakeSent reads this global and returns an empty list when it is null.
  SmartNetManager::g_NetManager = nullptr;
}

// May be called again within a test, for instance to load a save. The game time restarts at zero,
// but m_now runs on, so the clock never goes backwards.
void TownServerTest::StartLevel(const std::string& saveFile) {
  if (!m_sampleLevel) WriteLevel();
  // The old server is shut down first because the new one is constructed before the assignment
  // destroys the old.
  if (m_server) m_server->Shutdown();
  m_server = std::make_unique<GameServer>([this] { return m_now; });
  m_server->Init();
  m_server->MergePassMaps();
  m_server->LoadLevel(SmartNetManager::MODE_LOCAL, CStr(saveFile.c_str()));
  m_time = 0.0f;
  // Throws away what loading sent, so tests see only what happens afterwards.
  TakeSent();
}

void TownServerTest::WriteLevel() {
  std::string models = std::string("<Models>") + kUnit + Troop("Peasants", "TYPE_MAN", 3) +
                       Troop("Guards", "TYPE_MAN", 4) + Troop("Raiders", "TYPE_ORC", 5);
  // The second level's sell list names T1 to T9; with Peasants and Guards that makes its eleven
  // models.
  for (int i = 1; i <= 9; ++i) models += Troop("T" + std::to_string(i), "TYPE_MAN", 2);
  models += Goods("Gold", "RT_GOLD") + Goods("Stone", "RT_STONE") + Goods("Food", "RT_FOOD") + Goods("Wood", "RT_WOOD");
  models += "<Site ModelName=\"Town\" ModelFile=\"House\" Type=\"TYPE_MAN\" Class=\"GTown\" Scale=\"1\">" +
            m_townProperties + "</Site>";
  models += "<Site ModelName=\"WoodMine\" ModelFile=\"Rock\" Type=\"TYPE_MAN\" Class=\"GMine\" Scale=\"1\">"
            "<Properties ResourceModel=\"Wood\"><zone action=\"enter\" offset=\"5 0 0\" radius=\"3\" /></Properties>"
            "</Site></Models>";
  WriteFile(m_dir.File("models.xml"), models);
  // Side 3 is an enemy to side 1 and other relations default to neutral. The mine stands 400 units
  // from the town along x.
  WriteFile(m_dir.File("scene.xml"),
            "<Scene><Version Number=\"1.0\" />"
            "<relationship MinPlayerID=\"1\" MaxPlayerID=\"3\" DefaultTolerance=\"neutral\">"
            "<set tolerance=\"enemy\" forwhom=\"1\" who=\"3\" /></relationship>"
            "<object ModelName=\"Town\" name=\"Greenvale\" pos=\"(1280.000,1280.000,0.000)\" Belong=\"1\" />"
            "<object ModelName=\"WoodMine\" name=\"Sawmill\" pos=\"(1680.000,1280.000,0.000)\" />" +
                m_sceneObjects + "</Scene>");
}

void TownServerTest::Tick(int count) {
  for (int i = 0; i < count; ++i) {
    // The clock moves before the server ticks, so that this tick already sees the new time.
    m_now += m_tickMs;
    m_server->Tick();
    m_server->ReplicateState();
    // Adds the step the server reports and not m_tickMs, so m_time follows the game's time.
    m_time += m_server->GetLastStep();
  }
}

void TownServerTest::TickUntil(float seconds) {
  // The count ends the loop if the server's steps stay at zero; time may then fall short of the
  // goal.
  for (int guard = 0; m_time < seconds && guard < 100000; ++guard) Tick();
}

void TownServerTest::Save(const std::string& file) {
  Container()->m_RuntimeSave = 1;
  ASSERT_TRUE(m_server->SaveScene(CStr(file.c_str())));
  Container()->m_RuntimeSave = 0;
}

// Looked up anew on each call, since a pointer from before another StartLevel belongs to the old
// server.
GTown* TownServerTest::Town() const { return RT_DYNCAST(Find("Greenvale"), GTown); }

GObj* TownServerTest::Find(const char* name) const { return Container()->GetEntityByObjName(name); }

int32_t TownServerTest::Model(const char* name) const { return Container()->m_Models.GetModelNum(name); }

GTroop* TownServerTest::AddTroop(const char* model, const CVector& pos, int32_t belong) {
  const int32_t id = Container()->CreateNewObject(Model(model), model, pos, 0.0f, -1, belong);
  return RT_DYNCAST(Container()->GetEntityByObjID(static_cast<uint32_t>(id)), GTroop);
}

std::vector<TownSent> TownServerTest::TakeSent() {
  std::vector<TownSent> sent;
  SmartNetManager* net = SmartNetManager::g_NetManager;
  while (net && !net->ServerToClient().Empty()) {
    SimpleNetPacket* packet = net->ServerToClient().Pop();
    const int size = GetPacketSize(packet);
    const auto* bytes = reinterpret_cast<const uint8_t*>(packet);
    // A packet without a positive size still yields six bytes: four of object id, then command and
    // pack type, so Command() and PackType() can be read.
    sent.push_back({std::vector<uint8_t>(bytes, bytes + (size > 0 ? size : 6))});
    // A popped packet belongs to the caller; it is freed once its bytes are copied.
    VOK_FREE(packet);
  }
  return sent;
}

// Copies the matches in the order sent and leaves the input alone, so one batch can be filtered
// for several commands.
std::vector<TownSent> TownServerTest::Only(const std::vector<TownSent>& sent, uint8_t command) {
  std::vector<TownSent> matching;
  for (const TownSent& record : sent) {
    if (record.Command() == command) matching.push_back(record);
  }
  return matching;
}
