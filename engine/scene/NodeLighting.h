#pragma once
// The lights of one model node, set into the renderer's light slots just before the node is
// drawn: slot 0 the level's sun, then the point lights that reach the node, as many as the
// renderer has slots for; the remaining slots are switched off. The renderer takes lights in
// the space of the node being drawn (its model-view holds the node's world matrix), so every
// light is expressed in the node's frame.
//
// The scene grid's SetupNodeLights asks the lights server which lights reach the node
// (QueryNodeLights) and hands them in with the world's sun and the level's model colours.

#include <cstdint>
#include <vector>

#include "core/CVector.h"
#include "core/IRenderer.h"

class Node;

// Red, green, blue and alpha of a 32-bit ARGB word, each in 0 ... 1.
rend::ColorValue LightColorFromArgb(uint32_t argb);
// A zero-filled light of the type at the position: white diffuse, direction the position
// normalised (none for a position of no length), range 1000.
void InitPointLight(rend::LightSource& light, int32_t type, const CVector& position);

// What the node lighting reads of the world.
struct NodeLightingInput {
  IRenderer* renderer = nullptr;
  // The world's sun position (GetSunPosition).
  CVector sun;
  // The level's model diffuse colour and effective model ambient colour.
  uint32_t modelDiffuse = 0xFFFFFFFFu;
  uint32_t modelAmbient = 0xFF000000u;
};

// Lighting on, the sun in slot 0 and the point lights after it, in the given order; the slots
// the lights do not fill are switched off.
void SetupNodeLights(const NodeLightingInput& input, const Node& node, const std::vector<Node*>& pointLights);
// The point-light nodes that reach the node, as the lights server lists them; none without
// that server.
std::vector<Node*> QueryNodeLights(Node& node);
