#pragma once
// What the client tests share: a game server that names objects, answers a passability grid
// split at one x and holds a small model table; an animated-model server whose actions have
// sounds; and a fixture with a current client, its world as the scene context, the prefab
// "ET_UNIT" in the world's prefab table and packet builders.

#include <unistd.h>

#include <map>
#include <memory>
#include <string>

#include "SceneTestSupport.h"
#include "Server/net/packets/SimpleNetPacket.h"
#include "core/FileSystem.h"
#include "engine/scene/Client.h"
#include "engine/scene/GameServerView.h"
#include "engine/scene/World.h"
#include "support/EngineTest.h"

namespace scene_tests {

// Server x below kGroundFromX is passable (value 100), from it on ground with its own
// footsteps (value 200).
class FakeGameServer final : public GameServerView {
 public:
  static constexpr float kGroundFromX = 0.0f;

  CStr GetObjModelName(int32_t objectId) const override {
    const auto found = m_names.find(objectId);
    return CStr(found == m_names.end() ? "Model Unknown" : found->second.c_str());
  }
  int32_t GetPassValueAt(float x, float) const override { return x < kGroundFromX ? 100 : 200; }
  int32_t GetModelCount() const override { return 2; }
  // Model 0 is a troop unit of collision radius 5, model 1 a building.
  CStr GetModelClass(int32_t modelNum) const override { return CStr(modelNum == 0 ? "GUnit" : "GObj"); }
  float GetModelColRadius(int32_t modelNum) const override { return modelNum == 0 ? 5.0f : 0.0f; }
  // Players 1 and 2 are allies; everyone else is an enemy of everyone.
  int32_t GetRelation(int32_t a, int32_t b) const override {
    if (a == b) return 4;
    return (a == 1 && b == 2) || (a == 2 && b == 1) ? 3 : 1;
  }

  std::map<int32_t, std::string> m_names;
};

// Three animated models; action a has the sound "sound<a>".
class SoundingModels final : public DataServer {
 public:
  SoundingModels() {
    for (const char* name : {"alpha", "beta", "gamma"}) AppendItem((std::string("file:") + name).c_str(), name);
  }
  int AddItem(const char* source, const char* name) override { return AppendItem(source, name); }
  void Load(std::vector<DataServerPendingItem>&) override {}
  int SaveToXml() override { return 1; }
  int GetInstanceProperty(int item, int id, void* record) override {
    if (!IsItem(item) || id != ITEM_PROP_ACTION_SOUND) return 0;
    auto* query = static_cast<ActionSoundQuery*>(record);
    m_soundName = "sound" + std::to_string(query->action);
    query->sound = m_soundName.c_str();
    query->looped = query->action < 16 ? 1 : 0;
    return 1;
  }
  int RenderItem(int, void*) override { return 1; }
  void AttachNode(Node*) override {}
  void DetachNode(Node*) override {}

 private:
  std::string m_soundName;
};

class ClientTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    SetSceneServer(SERVER_ANIMATED_MODELS, &m_animated);
    for (const char* sound : {"sound0", "sound2", "sound3", "sound20", "sound28", "sound29"}) {
      m_soundItems[sound] = Server(SERVER_SOUNDS).Add(sound);
    }
    m_dir.Write("datasources.txt", "data\n");
    m_dir.Write("data/list.xml", "<PrefabFiles><Item file=\"data\\marker.xml\"/></PrefabFiles>");
    m_dir.Write("data/marker.xml", "<Prefabs><Node name=\"ring\" class=\"NodeLines\" id=\"alpha\"/>"
                                   "<Node name=\"ET_UNIT\" class=\"NodeSprite\" id=\"beta\"/></Prefabs>");
    ASSERT_EQ(getcwd(m_previousDir, sizeof(m_previousDir)), m_previousDir);
    ASSERT_EQ(chdir(m_dir.Path().c_str()), 0);
    m_previousFileSystem = g_Kernel->m_fileSystem;
    g_Kernel->m_fileSystem = &m_fileSystem;
    ASSERT_EQ(m_fileSystem.Load("datasources.txt", false), 0);

    m_client = std::make_unique<Client>(nullptr);
    m_client->CreateWorld();
    Client::SetCurrent(m_client.get());
    m_client->SetGameServer(&m_game);
    SetSceneContext(m_client->GetWorld());
    ASSERT_EQ(m_client->GetWorld()->GetPrefabs().CreatePrefabsFromFile("data\\list.xml"), 1);
    m_game.m_names = {{1, "Tower"}, {2, "Knight"}, {3, "Banner"}};
  }
  void TearDown() override {
    SetSceneContext(nullptr);
    Client::SetCurrent(nullptr);
    m_client.reset();
    g_Kernel->m_fileSystem = m_previousFileSystem;
    EXPECT_EQ(chdir(m_previousDir), 0);
    SceneTest::TearDown();
  }

  template <class T>
  static void SetHeader(T& packet, int32_t id, uint8_t command, CVector at) {
    packet.hdr.ObjID = id;
    packet.hdr.Command = command;
    packet.Pos[0] = static_cast<uint16_t>(at.x * 4.0f);
    packet.Pos[1] = static_cast<uint16_t>(at.y * 4.0f);
    packet.Pos[2] = static_cast<uint16_t>(at.z * 4.0f);
  }
  // A PACKET_SERVER record at client position (x, y, z) with scale 1 and no owner.
  static CServerPacket ServerPacket(int32_t id, uint8_t command, uint16_t engineModel, CVector at = CVector()) {
    CServerPacket packet;
    SetHeader(packet, id, command, at);
    packet.EngineModel = engineModel;
    packet.ModelNum = 0;
    packet.Scale10 = 10;
    packet.Belong = 1000;
    return packet;
  }
  static CPositionPacket PositionPacket(int32_t id, uint8_t command, CVector at, int16_t heading) {
    CPositionPacket packet;
    SetHeader(packet, id, command, at);
    packet.Heading = heading;
    return packet;
  }
  template <class T>
  void Apply(const T& packet) {
    EXPECT_EQ(m_client->ApplyServerPacket(&packet.hdr, sizeof(T), &m_game), 1);
  }

  World& GetWorld() { return *m_client->GetWorld(); }
  SceneGraph& Scene() { return m_client->GetWorld()->GetSceneGraph(); }
  int32_t RootChildren() { return Scene().Root().m_childCount; }
  static Node* Child(Node* node, const char* name) {
    for (Object* child = node->m_firstChild; child; child = child->m_next) {
      if (child->m_name == CStr(name)) return static_cast<Node*>(child);
    }
    return nullptr;
  }

  SoundingModels m_animated;
  std::map<std::string, int> m_soundItems;
  FakeGameServer m_game;
  std::unique_ptr<Client> m_client;
  testing_support::TempDir m_dir;
  char m_previousDir[4096] = {};
  FileSystem m_fileSystem;
  FileSystem* m_previousFileSystem = nullptr;
};

}  // namespace scene_tests
