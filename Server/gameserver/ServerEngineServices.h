#pragma once
// ServerEngineServices: everything the game server asks of the engine, in one interface of its
// own. The program fills it from the world, the level object and the item servers; tests and
// a headless server fill it with a stub. The server never names the scene or the item servers.

#include <cstdint>
#include <vector>

#include "core/CVector.h"
#include "core/stringvok.h"

// The level description fields the server reads, copied from the level object.
struct ServerLevelDescription {
  // The map extent in 32-unit cells.
  int32_t LevelSize = 0;
  // The coarse passability file, inside the level folder, and its cell size.
  CStr PassMap;
  int32_t PassMapSize = 0;
  // The level folder.
  CStr Path;
  CStr ServerDyn;
  CStr ServerGameObj;
  CStr ModelNames;
  CStr ObjectNames;
  CStr ServerGlobProp;
  CStr TriggersName;

  // The level folder, a backslash and the name, joined as they stand.
  CStr GetFilePath(const CStr& name) const;
};

// A scene node's footprint as the passability grids take it. Positions and bounds are in
// client coordinates; the rows R0..R2 are the node's orientation.
struct NodeFootprint {
  CVector Position;
  CVector R0;
  CVector R1;
  CVector R2;
  CVector BoundsMin;
  CVector BoundsMax;
  // Byte 0 the width W, byte 1 the height H, then W x H texels row by row.
  std::vector<uint8_t> Bitmap;
};

class ServerEngineServices {
 public:
  // Engine model numbers are an item index plus the base of its server.
  static constexpr int32_t kStaticModelBase = 0x1000;
  static constexpr int32_t kAnimatedModelBase = 0x2000;
  static constexpr int32_t kPrefabBase = 0x3000;
  static constexpr int32_t kIndicatorBase = 0x4000;
  static constexpr int32_t kSpriteBase = 0x5000;

  virtual ~ServerEngineServices() = default;

  // The engine model number of a visual's name, -1 when no item server holds it.
  virtual int32_t GetModelNumberByName(const char* name) = 0;
  // The ground height at a point in client coordinates.
  virtual float GetGroundHeight(float x, float y) = 0;
  // The length in seconds of an animation (action number) of an engine model; only animated
  // models have animations, every other model gives 0.
  virtual float GetAnimationLength(int32_t /*engineModel*/, int32_t /*action*/) { return 0.0f; }
  // The moment in seconds within an animation at which a blow lands; negative when the
  // animation marks none.
  virtual float GetAnimationHitTime(int32_t /*engineModel*/, int32_t /*action*/) { return -1.0f; }
  // False when the client has no scene node for the object.
  virtual bool GetNodeFootprint(int32_t objectId, NodeFootprint& footprint) = 0;
  // The current level's description.
  virtual const ServerLevelDescription& GetLevel() const = 0;
};

// The process-wide services, null outside a game. The caller keeps them alive while set.
void SetServerEngineServices(ServerEngineServices* services);
ServerEngineServices* GetServerEngineServices();

namespace engine_services {
// The engine model number of the name through the installed services; -1 without them.
int32_t ModelNumberByName(const char* name);
// The animation's length through the installed services; 0 without them.
float AnimationLength(int32_t engineModel, int32_t animation);
// The animation's hit time through the installed services; -1 without them.
float AnimationHitTime(int32_t engineModel, int32_t animation);
}  // namespace engine_services
