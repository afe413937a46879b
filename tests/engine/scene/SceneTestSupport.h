#pragma once
// What the scene tests share: an item server that answers the nodes' queries from a table and
// records what they ask and draw, a fixture that puts one such server in every slot of the
// application and registers the node classes, and a tree owner.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Timer.h"
#include "engine/app/DataServer.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeRecords.h"
#include "engine/scene/SceneClasses.h"
#include "engine/scene/SceneContext.h"

namespace scene_tests {

class TableServer final : public DataServer {
 public:
  int AddItem(const char* source, const char* name) override { return AppendItem(source, name); }
  void Load(std::vector<DataServerPendingItem>&) override {}
  int SaveToXml() override { return 1; }

  int GetInstanceProperty(int item, int id, void* record) override {
    if (!IsItem(item)) return 0;
    if (id == ITEM_PROP_MODEL_BOX) {
      auto* query = static_cast<ModelBoxQuery*>(record);
      const BBox& box = m_boxes[item];
      const float values[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
      std::copy(values, values + 6, query->box);
      return 1;
    }
    if (id == ITEM_PROP_COLLISION_SIZE) {
      auto* query = static_cast<CollisionSizeQuery*>(record);
      query->vertexCount = m_collision.count(item) ? 3 : 0;
      return m_collision.count(item) ? 1 : 0;
    }
    if (id == ITEM_PROP_LOAD_POINT) {
      auto* query = static_cast<LoadPointQuery*>(record);
      query->position[0] = 7.0f;
      query->position[2] = static_cast<float>(query->number);
      return 1;
    }
    return 0;
  }
  int RenderItem(int item, void*) override {
    m_renders.push_back(item);
    return 1;
  }
  int UpdateItem(int item, DataServerUpdate* record) override {
    m_updates.push_back({item, record->elapsedMs});
    return 1;
  }
  void AttachNode(Node*) override { ++m_attached; }
  void DetachNode(Node*) override { --m_attached; }

  int Add(const char* name) { return AddItem((std::string("file:") + name + ".dat").c_str(), name); }

  std::map<int, BBox> m_boxes;
  std::map<int, bool> m_collision;
  std::vector<int> m_renders;
  std::vector<std::pair<int, int>> m_updates;
  int m_attached = 0;
};

// Every node class registered; a table server with the items "alpha", "beta", "gamma" in each
// slot of the application; the clock at frame 100, time 0, and as it was again afterwards.
class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSceneClasses();
    for (int slot = 0; slot < SERVER_COUNT; ++slot) {
      for (const char* name : {"alpha", "beta", "gamma"}) m_servers[slot].Add(name);
      SetSceneServer(static_cast<ItemServerSlot>(slot), &m_servers[slot]);
    }
    Timer* timer = g_Kernel->GetTimer();
    m_savedFrame = timer->m_frameCount;
    m_savedTime = timer->m_time;
    m_savedSeconds = timer->m_seconds;
    timer->m_frameCount = 100;
    timer->m_time = 0;
  }
  void TearDown() override {
    for (int slot = 0; slot < SERVER_COUNT; ++slot) SetSceneServer(static_cast<ItemServerSlot>(slot), nullptr);
    Timer* timer = g_Kernel->GetTimer();
    timer->m_frameCount = m_savedFrame;
    timer->m_time = m_savedTime;
    timer->m_seconds = m_savedSeconds;
  }

  TableServer& Server(ItemServerSlot slot) { return m_servers[slot]; }
  static void SetFrame(uint32_t frame) { g_Kernel->GetTimer()->m_frameCount = frame; }
  static void SetTime(uint32_t ms) { g_Kernel->GetTimer()->m_time = ms; }

  template <class T>
  static T* Add(Node* parent, const char* name) {
    T* node = new T();
    node->m_name = name;
    if (parent) parent->AddChild(node);
    return node;
  }

 private:
  TableServer m_servers[SERVER_COUNT];
  uint32_t m_savedFrame = 0;
  uint32_t m_savedTime = 0;
  double m_savedSeconds = 0.0;
};

// The fog of war switched off while it lives (the setting is on by default), so that nodes on
// a landscape nobody has seen stay traceable.
class FogOfWarOff {
 public:
  FogOfWarOff() : m_saved(g_Kernel->GetEngineCfg().m_FogOfWar.GetInt()) { g_Kernel->GetEngineCfg().m_FogOfWar.SetInt(0); }
  ~FogOfWarOff() { g_Kernel->GetEngineCfg().m_FogOfWar.SetInt(m_saved); }
  FogOfWarOff(const FogOfWarOff&) = delete;
  FogOfWarOff& operator=(const FogOfWarOff&) = delete;

 private:
  int32_t m_saved;
};

}  // namespace scene_tests
