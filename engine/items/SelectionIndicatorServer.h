#pragma once
// SelectionIndicatorServer: draws the marks the game view lays on the ground around selected
// units, targets and destinations, as coloured 3D line segments that follow the terrain half a
// unit above it. Its four items are built in (the item index is the shape), so it takes no
// part in the server list files.

#include <cstdint>
#include <vector>

#include "core/CMatrix.h"
#include "engine/app/DataServer.h"
#include "engine/scene/NodeRecords.h"

// Built by a lines node from its properties (engine/scene/NodeRecords.h).
using SelectionRenderRecord = LinesRenderRecord;

enum SelectionShape : int32_t {
  LSI_CIRCLE = 0,
  LSI_SIGHT = 1,   // circle and cross hair
  LSI_FLOWER = 2,  // four petals
  LSI_ARROW = 3,
  LSI_COUNT = 4,
};

class SelectionIndicatorServer final : public DataServer {
 public:
  // Appends the four shapes, once more on every call; 1.
  int Init() override;
  // Adds nothing: 0.
  int AddItem(const char* source, const char* name) override;
  void Load(std::vector<DataServerPendingItem>& pending) override;
  int GetItemProperty(int item, int id, int32_t& value) override;
  int SetItemProperty(int item, int id, const int32_t& value) override;
  int GetInstanceProperty(int item, int id, void* record) override;
  // Items 0 to 3 draw their shape for a SelectionRenderRecord.
  int RenderItem(int item, void* record) override;
  int SaveToXml() override;
};
