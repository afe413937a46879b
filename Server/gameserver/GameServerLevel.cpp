// Level loading: the data files, the scene or save game, the players and the triggers.

#include <algorithm>

#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameDataFiles.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/gameserver/GameServer.h"
#include "Server/gameserver/GameServerParts.h"
#include "Server/gameserver/SceneNumbers.h"
#include "Server/gameserver/ServerEngineServices.h"
#include "Server/net/NetPeer.h"
#include "Server/net/SmartNetManager.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/XmlDocument.h"

namespace {

// Nested object elements deeper than this are not read: a hostile scene cannot exhaust the
// stack.
constexpr int32_t kMaxNesting = 64;

// A new object of the wrong class goes again (new objects start without references).
void Discard(Object* created) {
  // A null pointer is accepted, so a failed g_Kernel->New can be passed straight in.
  if (!created) return;
  // The count has to reach one before Release can bring it back to zero, and that drop is what
  // frees the object.
  created->AddRef();
  created->Release();
}

void AssignPeer(GObj* player, int32_t peerId, bool taken) {
  ForEachGameServerPart([&](GameServerPart& part) { part.AssignPlayerPeer(player, peerId, taken); });
}

}  // namespace

// Fills the container's model, rule and perk tables from the files named in the level description.
// It must run before the scene is read, because CreateSceneObject and MapHostPlayer look models up
// in m_Models. Without a level or a container nothing is loaded.
void GameServer::LoadDataFiles() {
  const ServerLevelDescription* level = Level();
  if (!level || !m_Container) return;
  GameDataFiles files({&m_Container->m_Models, &m_Container->m_GameRules, nullptr, &m_Container->m_Perks});
  files.LoadGlobalProperties(level->ServerGlobProp);
  files.LoadModels(level->ServerGameObj);
  files.LoadModelNames(level->ModelNames);
  // The container keeps its object names to itself: they are read aside and handed over.
  DisplayNameTable table;
  GameDataFiles reader({nullptr, nullptr, &table, nullptr});
  reader.LoadObjectNames(level->GetFilePath(level->ObjectNames));
  for (const auto& [name, text] : table) m_Container->SetObjectDisplayName(name, text);
}

// The steps depend on each other: data files first so that model names resolve, then the scene,
// then the players, who are looked up by name among the loaded objects. Triggers come after the
// scene because LoadTriggerElements needs to know whether it was a saved game.
void GameServer::LoadLevel(int32_t netMode, const CStr& saveName) {
  SmartNetManager* net = GetNetManager();
  if (net && net->GetMode() != netMode) net->Start(netMode);
  LoadDataFiles();
  const ServerLevelDescription* level = Level();
  // LoadScene resets this too, but it does not run when there is neither a save name nor a
  // ServerDyn file, and the flag of an earlier level would then remain.
  m_SceneIsSavedGame = false;
  // A save name wins over the level's own scene and is used as the path unchanged, while ServerDyn
  // is resolved through GetFilePath.
  if (!saveName.empty()) {
    LoadScene(saveName);
  } else if (level && !level->ServerDyn.empty()) {
    LoadScene(level->GetFilePath(level->ServerDyn));
  }
  // The host must be mapped first: MapNetworkPlayers takes entry 0 from the map and deals it out
  // together with the other slots.
  MapHostPlayer();
  if (netMode == SmartNetManager::MODE_HOST) MapNetworkPlayers();
  if (level && !level->TriggersName.empty()) LoadTriggers(level->GetFilePath(level->TriggersName));
  m_LastReplicatedObjID = 0;
  m_WaitNoticeSent.clear();
  // Only a local game, or one without a net manager, counts as started here; in other modes the
  // flag stays false at this point.
  m_Started = net ? net->GetMode() == SmartNetManager::MODE_LOCAL : true;
  GAIEvent start;
  start.EventID = GE_GAME_START;
  start.RecipientID = GE_RECIPIENT_ALL;
  start.SenderID = -1;
  PostGameEvent(start);
  // A step of zero delivers events that are already due without shortening the wait of the others.
  if (GameEventRunner* runner = GetGameEventRunner()) runner->Update(0.0f, kUpdateKind);
}

// The class must match exactly: an object that has the name but another class, even one derived
// from GPlayer, gives null.
GObj* GameServer::FindPlayerSlot(const CStr& name) const {
  GObj* object = m_Container ? m_Container->GetEntityByObjName(name) : nullptr;
  return IsExactClass(object, "GPlayer") ? object : nullptr;
}

// Finds Player1 or creates it at the origin from the model of the same name, then records it under
// peer 0. If the model is unknown or the creation fails, no entry is made for the host.
void GameServer::MapHostPlayer() {
  if (!m_Container) return;
  GObj* player = FindPlayerSlot("Player1");
  if (!player) {
    const int32_t model = m_Container->m_Models.GetModelNum("Player1");
    if (model == -1) {
      VOK_LOGF(LOG_INFO, "Error: No Model for Player1 in file GameObjects.xml");
      return;
    }
    const int32_t id = m_Container->CreateEntity(model, "Player1", CVector(0.0f, 0.0f, 0.0f), 0.0f, -1, -1);
    // The -1 of a failed creation is caught before the cast, which would turn it into a large
    // unsigned id.
    player = id == -1 ? nullptr : m_Container->GetEntityByObjID(static_cast<uint32_t>(id));
    if (!player) return;
    VOK_LOGF(LOG_INFO, "Player1 was not found. Create Player1 PlayerID=%d", player->m_Belong);
  }
  m_PeerToPlayer[0] = player->m_ObjID;
  AssignPeer(player, 0, false);
}

// Works in two passes: the slots Player2, Player3 and so on are gathered next to the host's entry
// under provisional keys, then each slot in key order draws a random peer from those still
// unassigned.
void GameServer::MapNetworkPlayers() {
  SmartNetManager* net = GetNetManager();
  if (!net || !m_Container) return;
  // The search ends at the first missing number, so with Player2 and Player4 but no Player3 only
  // Player2 is found.
  for (int32_t n = 2;; ++n) {
    GObj* slot = FindPlayerSlot(CStr::format_("Player%d", n));
    if (!slot) break;
    // The key is just a running number here, 1 for Player2; real peer ids replace it below.
    m_PeerToPlayer[n - 1] = slot->m_ObjID;
    AssignPeer(slot, -2, false);
  }
  std::vector<int32_t> peers;
  for (int i = 0; i < net->GetPeerCount(); ++i) peers.push_back(net->GetPeer(i).id);
  std::map<int32_t, int32_t> slots;
  // The swap leaves m_PeerToPlayer empty, so it can be refilled by peer id while the old entries
  // are walked. Slots left over when the peers run out do not return to the map.
  slots.swap(m_PeerToPlayer);
  for (const auto& [unused, objId] : slots) {
    if (peers.empty()) break;
    GObj* player = m_Container->GetEntityByObjID(static_cast<uint32_t>(objId));
    if (!player) continue;
    const int32_t size = static_cast<int32_t>(peers.size());
    // Scales the draw to an index. With four peers a draw equal to Random::MAX gives 4, which min
    // lowers to 3, the last valid index.
    const int32_t pick = std::min(Random::Process().Next() * size / Random::MAX, size - 1);
    const int32_t peerId = peers[static_cast<size_t>(pick)];
    // Removing the drawn peer keeps two slots from getting the same one.
    peers.erase(peers.begin() + pick);
    m_PeerToPlayer[peerId] = objId;
    player->m_Loading = true;
    const char* mage = net->GetPeerMageName(peerId);
    // A peer that has no mage name gets the Player1 model.
    const CStr mageName = mage && *mage ? CStr(mage) : CStr("Player1");
    player->SetPropertyById(PROP_MODEL_NAME, GAIParam(mageName));
    player->SetBelong(player->m_Belong);
    AssignPeer(player, peerId, true);
    player->m_Loading = false;
  }
}

int32_t GameServer::LoadObject(XmlDocument* document, XmlNode* element, int32_t parentId) {
  return LoadObjectAt(document, element, parentId, 0);
}

// Creates the bare object for an element, by ModelName if it has a usable one, otherwise by
// ClassName. A model that is not registered fails outright and does not fall back to the class.
// The caller fills the object in with LoadFromXML afterwards.
GObj* GameServer::CreateSceneObject(XmlNode* element, int32_t parentId, int32_t& id) {
  const int32_t wanted = scene_numbers::ObjectID(element);
  const char* model = element->GetAttribute("ModelName");
  if (model && *model && CStr(model) != "Unknown") {
    const int32_t modelNum = m_Container->m_Models.GetModelNum(model);
    id = modelNum == -1 ? -1 : m_Container->CreateEntity(modelNum, "", CVector(0.0f, 0.0f, 0.0f), 0.0f, parentId, wanted);
    if (id == -1) {
      VOK_LOGF(LOG_INFO, "no prototype <%s> is registered. object was not created.", model);
      return nullptr;
    }
    return m_Container->GetEntityByObjID(static_cast<uint32_t>(id));
  }
  const char* className = element->GetAttribute("ClassName");
  if (!className || !*className) return nullptr;
  Object* created = g_Kernel->New(className);
  GObj* object = RT_DYNCAST(created, GObj);
  if (!object) {
    Discard(created);
    return nullptr;
  }
  object->AddRef();
  // Set before Add, so the object already knows its parent when the container receives it.
  object->m_ParentID = parentId;
  id = m_Container->Add(object, wanted);
  return object;
}

// Creates one object, loads it and then recurses into its nested objects, returning the id or -1.
// When an element fails, its nested objects are skipped with it. Top-level elements have depth 0,
// so depth 63 is the last one read.
int32_t GameServer::LoadObjectAt(XmlDocument* document, XmlNode* element, int32_t parentId, int32_t depth) {
  if (!m_Container || !element) return -1;
  if (depth >= kMaxNesting) {
    VOK_LOGF(LOG_INFO, "Error: scene objects nested deeper than %d are not read", kMaxNesting);
    return -1;
  }
  // The path is set only while LoadScene is reading, so loads from elsewhere report nothing.
  if (!m_ScenePath.empty()) scene_numbers::Report(element, m_ScenePath);
  int32_t id = -1;
  GObj* object = CreateSceneObject(element, parentId, id);
  if (!object) return -1;
  // The flag stays up until the children are attached and the zones are created, so code that
  // checks it sees the whole load as one step.
  object->m_Loading = true;
  object->LoadFromXML(document, element);
  ref_ptr<XmlNode> child = document->CreateNode(XML_NONE, nullptr);
  for (bool more = element->FirstChild(child.get(), "object"); more; more = child->NextSibling(child.get(), "object")) {
    const int32_t childId = LoadObjectAt(document, child.get(), id, depth + 1);
    GObj* loaded = childId == -1 ? nullptr : m_Container->GetEntityByObjID(static_cast<uint32_t>(childId));
    // The child is found again by its id; should that id lead back to this object, it must not
    // become its own child.
    if (loaded && loaded != object) object->AddChild(loaded);
  }
  object->CreateZones();
  object->m_Loading = false;
  return id;
}

// Locations are read before triggers, so they are present by the time the triggers load. A file
// that cannot be opened or has no triggers element changes nothing.
void GameServer::LoadTriggers(const CStr& path) {
  if (!m_Container) return;
  ref_ptr<XmlDocument> document = GameDataFiles::OpenFile(path);
  if (!document) return;
  ref_ptr<XmlNode> root = document->CreateNode(XML_NONE, nullptr);
  if (!document->FirstChild(root.get(), "triggers")) return;
  LoadTriggerElements(document.get(), root.get(), "location", false);
  LoadTriggerElements(document.get(), root.get(), "trigger", true);
}

// The flag picks both the class and the treatment of an object that already exists: a location is
// left as it is, a trigger is loaded again over its current state.
void GameServer::LoadTriggerElements(XmlDocument* document, XmlNode* root, const char* kind, bool rereadExisting) {
  const char* className = rereadExisting ? "GTrigger" : "GLocation";
  ref_ptr<XmlNode> element = document->CreateNode(XML_NONE, nullptr);
  for (bool more = root->FirstChild(element.get(), kind); more; more = element->NextSibling(element.get(), kind)) {
    const char* name = element->GetAttribute("name");
    GObj* object = m_Container->GetEntityByObjName(name ? name : "");
    if (object && !rereadExisting) continue;
    // After a saved game, a name that is not found is not created, so a trigger absent from the
    // save does not reappear from the level file.
    if (!object && m_SceneIsSavedGame) continue;
    if (!object) {
      Object* created = g_Kernel->New(className);
      object = RT_DYNCAST(created, GObj);
      if (!object) {
        Discard(created);
        continue;
      }
      object->AddRef();
      m_Container->Add(object, -1);
    }
    object->LoadFromXML(document, element.get());
  }
}
