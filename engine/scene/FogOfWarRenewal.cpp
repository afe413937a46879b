/*
 * Rebuilds the fog of war from the scene graph at intervals instead of tracking moves. A renewal
 * hides the map if fog is on, then walks the nodes below the root; each game unit found gets its
 * flag and, if friendly, uncovers the ground around itself.
 */
#include "engine/scene/FogOfWarRenewal.h"

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/scene/GameServerView.h"
#include "engine/scene/NodeGameUnit.h"
#include "engine/scene/NodeWalk.h"
#include "engine/scene/World.h"

namespace {

constexpr int32_t kRelationAlly = 3;
constexpr int32_t kRelationOwn = 4;
// The fog map counts in height samples of 20 world units.
constexpr int32_t kSampleUnits = 20;

int32_t ClientProperty(const Node& node, int id) { return node.m_client[id - NODE_PROP_CLIENT_FIRST]; }

bool IsFriendly(const GameServerView& server, int32_t owner, int32_t localBelong) {
  if (owner == NODE_NO_OWNER) return false;
  const int32_t relation = server.GetRelation(owner, localBelong);
  return relation == kRelationAlly || relation == kRelationOwn;
}

}  // namespace

void FogOfWarRenewal::FrameMove(World& world, const GameServerView& server, int32_t localBelong) {
  // The counter is read before it is incremented, so the very first call renews.
  if (m_frame++ % kFramesPerRenewal == 0) Renew(world, server, localBelong);
}

void FogOfWarRenewal::Renew(World& world, const GameServerView& server, int32_t localBelong) {
  const bool fogOn = g_Kernel->GetEngineCfg().m_FogOfWar.GetInt() != 0;
  if (fogOn) world.ResetFogOfWar();
  WalkBelow(&world.GetSceneGraph().Root(), [&](Node* node) {
    if (!RT_DYNCAST(node, NodeGameUnit)) return;
    const bool friendly = IsFriendly(server, ClientProperty(*node, NODE_PROP_CLIENT_OWNER), localBelong);
    const int32_t notFriendly = friendly ? 0 : 1;
    // Set ahead of the early return, so the flag stays current with the fog switched off.
    node->SetProperty(NODE_PROP_CLIENT_MODEL_FLAGS, &notFriendly);
    if (!friendly || !fogOn) return;
    const int32_t sight = ClientProperty(*node, NODE_PROP_CLIENT_VIEW_DISTANCE);
    const auto samples = static_cast<float>(kSampleUnits);
    const float x = node->m_worldMatrix.m[12] / samples;
    const float y = node->m_worldMatrix.m[13] / samples;
    // The position stays fractional, the radius is cut to whole samples: x = 1010 and a sight of
    // 250 give 50.5 and 12.
    world.RevealFogOfWar(x, y, sight / kSampleUnits);
  });
}
