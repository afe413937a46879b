#pragma once
// NodeLines: a unit's selection indicator, drawn as lines by the selection-indicator server.

#include "engine/scene/Node.h"

class NodeLines : public Node {
  RT_DECLARE_CLASS(NodeLines)

 public:
  NodeLines() = default;
  NodeLines(const NodeLines& other) = default;

  Object* Clone() const override;
  int EnumProperties(void* sink) override;
  DataServer* GetServer() const override;
  int Render(int32_t flags, const CMatrix* pass, void* unused1, void* unused2) override;
  int ComputeBounds() override;

  uint32_t m_color = 0xFFFFFFFFu;
  // Half the width of the indicator, in world units.
  int32_t m_size = 5;

 protected:
  int32_t* PropertyField(int id) override;
};
