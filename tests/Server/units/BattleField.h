#pragma once
// A headless battle on a real game server: the AI's part (decision files, event queue) and the
// units' part installed, a flat level 128 units wide, players 1 and 2 enemies, and the models
// of two kinds of fighters in troops of nine, driven by the sample game's decision files
// ("unit.txt", "troop.txt"). The caller enters a folder where "data" holds the sample data.
// Armies stand under stand-ins of the players whose peer is the local view; the clock moves
// by hand, a tenth of a second per tick, and what the server sends is read or thrown away.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Server/ai/AIServerPart.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GRelationship.h"
#include "Server/gameserver/GameDataFiles.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/gameserver/GameServer.h"
#include "Server/gameserver/PlayerServices.h"
#include "Server/net/SmartNetManager.h"
#include "Server/support/StubServerEngine.h"
#include "Server/support/TestClasses.h"
#include "Server/units/GArmy.h"
#include "Server/units/GTroop.h"
#include "Server/units/GUnit.h"
#include "Server/units/UnitsServerPart.h"
#include "core/Hooks.h"
#include "core/Random.h"
#include "core/XmlDocument.h"

namespace battle {

inline constexpr char kPlayerName[] = "GPlayer";

// A player as the armies see it: the owner at the top of their parent chain.
class Player : public NamedStandIn<Player, kPlayerName, GObj> {};

// Every player is the local view's, and has no armies or spells the server looks for.
class LocalPlayers final : public PlayerServices {
 public:
  LocalPlayers() { SetPlayerServices(this); }
  ~LocalPlayers() override { SetPlayerServices(nullptr); }
  LocalPlayers(const LocalPlayers&) = delete;
  LocalPlayers& operator=(const LocalPlayers&) = delete;

  int32_t GetPeerId(GObj&) override { return 0; }
  void SetModelPlayerId(GObj&, int32_t) override {}
  GObj* GetFirstArmy(GObj&) override { return nullptr; }
  GObj* GetFirstSpell(GObj&) override { return nullptr; }
  void EndSpellEffect(GObj&) override {}
};

// Hears the events of the objects it subscribed to.
class Watcher : public GObj {
 public:
  int OnEvent(const GAIEvent& event) override {
    Heard.push_back(event);
    return GObj::OnEvent(event);
  }
  std::vector<GAIEvent> Heard;
};

// Swordsmen strike 8 to 12 every 2 s with 100 hit points and never critically, so that their
// victims fall; militia strike 3 to 5 with 60.
inline const char* const kModels =
    "<Models>"
    "<Unit ModelName=\"BattleSwordsman\" ModelFile=\"soldier\" Type=\"TYPE_MAN\" Class=\"GUnit\" Scale=\"1\" "
    "Profession=\"PROF_MELEE\" DecisionMatrix=\"unit.txt\"><Properties ColRadius=\"0.5\" maxhp=\"100\" WalkSpeed=\"2\" "
    "RunSpeed=\"5\" fov=\"20\" AttackRadius=\"15\" Attack=\"70\" Armor=\"10\" MeleeDamage=\"8 12\" "
    "AttackDelay=\"2\"/></Unit>"
    "<Unit ModelName=\"BattleMilitia\" ModelFile=\"soldier\" Type=\"TYPE_MAN\" Class=\"GUnit\" Scale=\"1\" "
    "Profession=\"PROF_MELEE\" DecisionMatrix=\"unit.txt\"><Properties ColRadius=\"0.5\" maxhp=\"60\" WalkSpeed=\"2\" "
    "RunSpeed=\"5\" fov=\"20\" AttackRadius=\"15\" Attack=\"40\" MeleeDamage=\"3 5\" AttackDelay=\"2\"/></Unit>"
    "<Troop ModelName=\"Swordsmen\" ModelFile=\"soldier\" Type=\"TYPE_MAN\" Class=\"GTroop\" Scale=\"1\" "
    "DecisionMatrix=\"troop.txt\"><Properties ChildModel=\"BattleSwordsman\" amount=\"9\" RANK_dist=\"1.5\" lp=\"1\"/>"
    "</Troop>"
    "<Troop ModelName=\"Militia\" ModelFile=\"soldier\" Type=\"TYPE_MAN\" Class=\"GTroop\" Scale=\"1\" "
    "DecisionMatrix=\"troop.txt\"><Properties ChildModel=\"BattleMilitia\" amount=\"9\" RANK_dist=\"1.5\" lp=\"1\"/>"
    "</Troop>"
    "</Models>";

class BattleField {
 public:
  static constexpr uint32_t kTickMs = 100;

  explicit BattleField(uint32_t seed) {
    m_engine.Level.LevelSize = 4;
    m_engine.Level.PassMapSize = 4;
    m_engine.AnimatedModels = {"soldier"};
    m_engine.AnimationSeconds = 1.2f;
    m_engine.HitSeconds = 0.4f;
    GameServer::RegisterGameClasses();
    UseTestClasses({Player::GetClassRecord()});
    m_server = std::make_unique<GameServer>([this] { return m_now; });
    m_server->Init();
    m_server->SetStarted(true);
    Random::Process().Seed(seed);
    ReadText("<relationship MinPlayerID=\"0\" MaxPlayerID=\"4\" DefaultTolerance=\"enemy\"/>",
             [](XmlDocument* document, XmlNode* root) { GameServer::GetRelationship()->Load(document, root); });
    LoadModels();
  }
  ~BattleField() {
    m_server->Shutdown();
    m_server.reset();
  }
  BattleField(const BattleField&) = delete;
  BattleField& operator=(const BattleField&) = delete;

  GObjContainer& Container() const { return *m_server->GetContainer(); }
  GameServer& Server() const { return *m_server; }

  template <class T>
  T* Add(int32_t belong) {
    T* object = new T();
    object->AddRef();
    object->m_Belong = belong;
    Container().Add(object, -1);
    return object;
  }

  // An army of the player's troops of the model, in a row across the y axis at the x, facing
  // the other side of the field.
  GArmy* AddArmy(Player& player, const char* troopModel, int32_t troops, float x) {
    GArmy* army = Add<GArmy>(player.m_Belong);
    army->m_ParentID = player.m_ObjID;
    const int32_t model = Container().m_Models.GetModelNum(troopModel);
    const CVector facing(x < 0.0f ? 1.0f : -1.0f, 0.0f, 0.0f);
    for (int32_t i = 0; i < troops; ++i) {
      const CVector pos(x, (static_cast<float>(i) - static_cast<float>(troops - 1) * 0.5f) * 6.0f, 0.0f);
      const int32_t id = Container().CreateNewObject(model, "troop", pos, 0.0f, -1, player.m_Belong);
      auto* troop = dynamic_cast<GTroop*>(Container().GetEntityByObjID(static_cast<uint32_t>(id)));
      if (!troop) continue;
      troop->MoveUnitsInFormation(pos, facing);
      army->AddChild(troop);
    }
    return army;
  }

  // One tick of the game, the replication that takes the deleted objects away, and the
  // records sent meanwhile kept or thrown away.
  void Tick() {
    m_now += kTickMs;
    m_server->Tick();
    m_server->ReplicateState();
    DrainSent();
  }

  // Hears every record the local view receives from now on, before it is thrown away.
  void WatchSent(std::function<void(const SimpleNetPacket&)> watcher) { m_sentWatcher = std::move(watcher); }

  // The texts of the log records ("loseT", ...) the local view received.
  const std::vector<std::string>& LogTexts() const { return m_logTexts; }

  // Adds the model elements of the text (a "Models" element) to the game's models.
  void LoadModels(const char* text = kModels) {
    ReadText(text, [this](XmlDocument* document, XmlNode* root) { ReadModels(document, root); });
  }

 private:
  // Hands the document of the text and its root element to the reader.
  template <class Reader>
  static void ReadText(const char* text, Reader reader) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("battlefield-" + std::to_string(getpid()) + ".xml");
    std::ofstream(file) << text;
    ref_ptr<XmlDocument> document = ReadXmlFile(file.string().c_str(), nullptr);
    std::filesystem::remove(file);
    if (!document) return;
    ref_ptr<XmlNode> root = document->CreateNode(XML_NONE, nullptr);
    if (document->FirstChild(root.get(), nullptr)) reader(document.get(), root.get());
  }

  void ReadModels(XmlDocument* document, XmlNode* root) {
    GameDataFiles::Targets targets;
    targets.Models = &Container().m_Models;
    GameDataFiles files(targets);
    files.ReadModelElements(document, root);
    for (int32_t i = 0; i < Container().m_Models.GetModelCount(); ++i) {
      if (GModelProperties* record = Container().m_Models.GetModel(static_cast<uint32_t>(i)).Properties) {
        record->ResolveModelNames();
      }
    }
  }

  void DrainSent() {
    SmartNetManager* net = SmartNetManager::g_NetManager;
    if (!net) return;
    while (!net->ServerToClient().Empty()) {
      SimpleNetPacket* packet = net->ServerToClient().Pop();
      if (m_sentWatcher) m_sentWatcher(*packet);
      if (packet->Command == SRV_CMD_LOG_STAT && packet->PackType == PACKET_TEXT) {
        m_logTexts.emplace_back(reinterpret_cast<const CTextPacket*>(packet)->Text2);
      }
      VOK_FREE(packet);
    }
  }

  uint32_t m_now = 1000;
  StubServerEngine m_engine;
  AIServerPart m_ai;
  UnitsServerPart m_units;
  LocalPlayers m_players;
  std::unique_ptr<GameServer> m_server;
  std::vector<std::string> m_logTexts;
  std::function<void(const SimpleNetPacket&)> m_sentWatcher;
};

}  // namespace battle
