#pragma once
// NodeLoadpoint: a child that follows an attachment point of its parent's model. Its item is
// the number of the load point; every update takes the point's transform from the parent's
// item server. It is never written to XML: it belongs to the model, not to the file.

#include "engine/scene/Node.h"

class NodeLoadpoint : public Node {
  RT_DECLARE_CLASS(NodeLoadpoint)

 public:
  NodeLoadpoint();
  NodeLoadpoint(const NodeLoadpoint& other);
  ~NodeLoadpoint() override;

  Object* Clone() const override;
  int Update(int32_t dt, int32_t now) override;
};
