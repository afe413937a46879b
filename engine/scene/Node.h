#pragma once
// Node: a scene node, as far as the item servers read it so far: where it stands in the world
// and how far it reaches. Light nodes are attached to the lights server, and the lights that
// reach a node are found from these fields.

#include <cstdint>

#include "core/BBox.h"
#include "core/CVector.h"
#include "core/Object.h"

class Node : public Object {
 public:
  ~Node() override;

  CVector m_worldPos;
  float m_boundingRadius = 0;
  // Relative to the world position.
  BBox m_groupBox;
  // The index of the item the node shows in its server; -1 for none.
  int32_t m_item = -1;
};
