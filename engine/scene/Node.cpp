#include "engine/scene/Node.h"

Node::~Node() = default;
