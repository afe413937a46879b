#pragma once
// NodeStaticModel: a static model of the scene (buildings, trees, rocks), drawn by the
// application's static-model server. No fields of its own, no per-frame work.

#include "engine/scene/Node.h"

class NodeStaticModel : public Node {
  RT_DECLARE_CLASS(NodeStaticModel)

 public:
  NodeStaticModel() = default;
  NodeStaticModel(const NodeStaticModel& other) = default;

  Object* Clone() const override;
  // 0x3007 asks the item's snapshot into a FootprintSnapshotQuery; without an item it is
  // logged and the record is untouched.
  int GetProperty(int id, void* result) override;
  int EnumProperties(void* sink) override;
  DataServer* GetServer() const override;
  int Render(int32_t flags, const CMatrix* pass, void* unused1, void* unused2) override;
  int ComputeBounds() override;

 protected:
  int32_t* PropertyField(int id) override;
};
