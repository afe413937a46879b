#pragma once
// The engine as a headless game server sees it: the item servers' names, flat ground, the
// footprints a test gives and a level description. Installed as the server's engine services
// for the life of the object.

#include <strings.h>

#include <map>
#include <string>
#include <vector>

#include "Server/gameserver/ServerEngineServices.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/XmlDocument.h"
#include "core/XmlHandle.h"
#include "core/ref_ptr.h"

class StubServerEngine final : public ServerEngineServices {
 public:
  StubServerEngine() : m_previous(GetServerEngineServices()) { SetServerEngineServices(this); }
  ~StubServerEngine() override { SetServerEngineServices(m_previous); }
  StubServerEngine(const StubServerEngine&) = delete;
  StubServerEngine& operator=(const StubServerEngine&) = delete;

  // The items of each server, in item order; names compare ignoring case, as the servers do.
  std::vector<std::string> AnimatedModels;
  std::vector<std::string> StaticModels;
  std::vector<std::string> Indicators;
  std::vector<std::string> Sprites;
  std::vector<std::string> Prefabs;
  float GroundHeight = 0.0f;
  // Every animation of every model lasts this long.
  float AnimationSeconds = 0.0f;
  // Every animation lands its blow this long after its start; negative: no hit time.
  float HitSeconds = -1.0f;
  std::map<int32_t, NodeFootprint> Footprints;
  ServerLevelDescription Level;

  // The search order and the fallback of the client's lookup: a name no server holds is taken
  // for an animated model while there are any.
  int32_t GetModelNumberByName(const char* name) override {
    if (!name) return -1;
    const std::pair<const std::vector<std::string>*, int32_t> servers[] = {
        {&AnimatedModels, kAnimatedModelBase}, {&StaticModels, kStaticModelBase}, {&Indicators, kIndicatorBase},
        {&Sprites, kSpriteBase},               {&Prefabs, kPrefabBase},
    };
    for (const auto& [items, base] : servers) {
      for (std::size_t i = 0; i < items->size(); ++i) {
        if (strcasecmp((*items)[i].c_str(), name) == 0) return base + static_cast<int32_t>(i);
      }
    }
    return !AnimatedModels.empty() && *name ? kAnimatedModelBase : -1;
  }

  float GetGroundHeight(float, float) override { return GroundHeight; }
  float GetAnimationLength(int32_t, int32_t) override { return AnimationSeconds; }
  float GetAnimationHitTime(int32_t, int32_t) override { return HitSeconds; }

  bool GetNodeFootprint(int32_t objectId, NodeFootprint& footprint) override {
    auto found = Footprints.find(objectId);
    if (found == Footprints.end()) return false;
    footprint = found->second;
    return true;
  }

  const ServerLevelDescription& GetLevel() const override { return Level; }

  // Adds the items of a servers list ("Servers" with one element per server, "Item" children
  // with an "id"), read through the Kernel's file system. False when it cannot be read.
  bool AddServerList(const char* path) {
    ref_ptr<XmlDocument> document = ReadXmlFile(path, nullptr);
    if (!document) return false;
    ref_ptr<XmlNode> top = document->CreateNode(XML_NONE, nullptr);
    if (!document->FirstChild(top.get(), "Servers")) return false;
    const std::pair<const char*, std::vector<std::string>*> servers[] = {
        {"AnimatedModelsServer", &AnimatedModels},
        {"StaticModelsServer", &StaticModels},
        {"SelectionIndicatorServer", &Indicators},
        {"SpritesServer", &Sprites},
    };
    for (const auto& [element, items] : servers) {
      ref_ptr<XmlNode> server = document->CreateNode(XML_NONE, nullptr);
      if (!top->FirstChild(server.get(), element)) continue;
      ref_ptr<XmlNode> item = document->CreateNode(XML_NONE, nullptr);
      for (bool found = server->FirstChild(item.get(), "Item"); found; found = item->NextSibling(item.get(), "Item")) {
        if (const char* id = item->GetAttribute("id")) items->push_back(id);
      }
    }
    return true;
  }

  // The level description as the program copies it from a level file (".ssl", its section
  // "LEVEL"), read through the Kernel's file system. False when it cannot be read.
  bool ReadLevelFile(const char* path) {
    ref_ptr<FileStreamProxy> stream(g_Kernel->GetFileSystem()->CreateStream());
    ref_ptr<XmlHandle> ini = NewXmlHandle();
    if (!stream->Open(path, cmn::FILE_MODE_READ) || !ini->Load(stream.get())) return false;
    Level.Path = ini->GetString("LEVEL", "PATH");
    Level.LevelSize = ini->GetInt("LEVEL", "LEVELSIZE");
    Level.PassMap = ini->GetString("LEVEL", "PASSMAP");
    Level.PassMapSize = ini->GetInt("LEVEL", "PASSMAPSIZE");
    Level.ServerGlobProp = ini->GetString("LEVEL", "SERVERGLOBPROP");
    Level.ServerGameObj = ini->GetString("LEVEL", "SERVERGAMEOBJ");
    Level.ModelNames = ini->GetString("LEVEL", "MODELNAMES");
    Level.ObjectNames = ini->GetString("LEVEL", "OBJECTNAMES");
    Level.ServerDyn = ini->GetString("LEVEL", "SERVERDYN");
    Level.TriggersName = ini->GetString("LEVEL", "TRIGGERSNAME");
    return true;
  }

  // Adds the prefabs of a prefab list ("PrefabFiles" with an "Item" per prefab file, each file
  // "Prefabs" with a top-level "Node" per prefab), numbered as the world numbers them: in the
  // order of the files and of their nodes. False when the list cannot be read.
  bool AddPrefabList(const char* path) {
    ref_ptr<XmlDocument> document = ReadXmlFile(path, nullptr);
    if (!document) return false;
    ref_ptr<XmlNode> top = document->CreateNode(XML_NONE, nullptr);
    if (!document->FirstChild(top.get(), "PrefabFiles")) return false;
    ref_ptr<XmlNode> item = document->CreateNode(XML_NONE, nullptr);
    for (bool found = top->FirstChild(item.get(), "Item"); found; found = item->NextSibling(item.get(), "Item")) {
      if (const char* file = item->GetAttribute("file")) AddPrefabFile(file);
    }
    return true;
  }

 private:
  void AddPrefabFile(const char* path) {
    ref_ptr<XmlDocument> document = ReadXmlFile(path, nullptr);
    if (!document) return;
    ref_ptr<XmlNode> top = document->CreateNode(XML_NONE, nullptr);
    if (!document->FirstChild(top.get(), "Prefabs")) return;
    ref_ptr<XmlNode> node = document->CreateNode(XML_NONE, nullptr);
    for (bool found = top->FirstChild(node.get(), "Node"); found; found = node->NextSibling(node.get(), "Node")) {
      const char* name = node->GetAttribute("name");
      Prefabs.emplace_back(name ? name : "");
    }
  }

  ServerEngineServices* m_previous;
};
