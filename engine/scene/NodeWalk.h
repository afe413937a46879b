#pragma once
// Walks below a node with a stack, as the scene does everywhere: take the last node off the
// stack, visit each of its children in order and push the children that have children.
// Children that are not nodes (a file may name any class) are neither visited nor entered.

#include <vector>

#include "engine/scene/Node.h"

// Visits every node below the top, the top excluded.
template <class Visit>
void WalkBelow(Node* top, Visit visit) {
  std::vector<Node*> stack{top};
  while (!stack.empty()) {
    Node* node = stack.back();
    stack.pop_back();
    for (Object* child = node->m_firstChild; child; child = child->m_next) {
      Node* childNode = RT_DYNCAST(child, Node);
      if (!childNode) continue;
      visit(childNode);
      if (childNode->m_firstChild) stack.push_back(childNode);
    }
  }
}
