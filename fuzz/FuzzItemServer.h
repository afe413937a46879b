#pragma once
// The item server the scene fuzz targets put in every slot: three named items, "alpha",
// "beta" and "gamma"; every action of an animated model has the sound "beta"; the other
// queries of the nodes go unanswered.

#include <string>
#include <vector>

#include "engine/app/DataServer.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeRecords.h"

namespace fuzzing {

class FuzzItemServer final : public DataServer {
 public:
  FuzzItemServer() {
    for (const char* name : {"alpha", "beta", "gamma"}) AddItem((std::string("file:") + name).c_str(), name);
  }
  int AddItem(const char* source, const char* name) override { return AppendItem(source, name); }
  void Load(std::vector<DataServerPendingItem>&) override {}
  int SaveToXml() override { return 1; }
  int GetInstanceProperty(int item, int id, void* record) override {
    if (!IsItem(item) || id != ITEM_PROP_ACTION_SOUND) return 0;
    static_cast<ActionSoundQuery*>(record)->sound = "beta";
    return 1;
  }
  int RenderItem(int, void*) override { return 1; }
};

}  // namespace fuzzing
