#pragma once
// What the scene asks of the server in the lights slot: the light nodes that reach a node. The
// lights server, a later subsystem, answers it.

#include <vector>

class Node;

class LightQuery {
 public:
  // Appends to lights every light node whose sphere overlaps the node's.
  virtual void QueryLights(const Node& node, std::vector<Node*>& lights) const = 0;

 protected:
  ~LightQuery() = default;
};
