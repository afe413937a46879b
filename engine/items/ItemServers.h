#pragma once
// The seven item servers the application creates at start-up. Each kind is, for now, a
// server that holds no items: it loads, draws and saves nothing, so that the application's
// start-up, device resets and shutdown already run through every one of them. Each kind
// replaces its stand-in with its own loader and drawing as it lands.

#include "engine/items/DataServer.h"
#include "engine/items/ParticlesServer.h"

class EmptyDataServer : public DataServer {
 public:
  // -1: nothing can be loaded yet.
  int AddItem(const char* source, const char* name) override;
  void Load(std::vector<DataServerPendingItem>& pending) override;
  int GetInstanceProperty(int item, int id, void* record) override;
  int RenderItem(int item, void* record) override;
  int SaveToXml() override;
};

class AnimatedModelsServer final : public EmptyDataServer {};
class SoundsServer final : public EmptyDataServer {};
