#pragma once
// MapWorld: what the two map views read of the game and ask of the client: the level's map
// picture and size, the passability of the server's map, the units the client knows with
// their owners, the local player's own troops with how far they see, the relations between
// players, the camera, the selection and the move orders. ClientMapWorld answers from the
// running client; tests and benchmarks give their own.

#include <cstdint>
#include <vector>

#include "Server/net/packets/SimpleNetPacket.h"
#include "core/CVector.h"
#include "core/IRenderer.h"
#include "core/stringvok.h"

// A unit as the maps draw it (client coordinates).
struct MapUnit {
  int32_t modelNum = -1;
  CVector position;
  int32_t belong = -1;
};

// An own troop: where it stands and how far it sees (client units).
struct MapSight {
  CVector position;
  float sightRadius = 0.0f;
};

// Relations between players, as the game server answers them.
enum MapRelation : int32_t {
  MAP_ENEMY = 1,
  MAP_NEUTRAL = 2,
  MAP_ALLY = 3,
  MAP_OWN = 4,
};

class MapWorld {
 public:
  // The passability value of a blocked or outside point.
  static constexpr uint8_t kBlocked = 255;

  virtual ~MapWorld() = default;

  // ---- The level ----
  // The level's map picture; -1 for none.
  virtual rend::TexHandle MapTexture() const = 0;
  // Landscape cells per side; 0 without a level.
  virtual float LevelCells() const = 0;
  // The value at a point of the server's map (server coordinates); kBlocked when blocked.
  virtual uint8_t PassValue(float x, float y) const = 0;

  // ---- Units ----
  virtual const std::vector<MapUnit>& Units() const = 0;
  virtual const std::vector<MapSight>& OwnTroops() const = 0;
  virtual int32_t OwnPlayer() const = 0;
  // A MapRelation of other to own; MAP_OWN for the same player.
  virtual int32_t Relation(int32_t own, int32_t other) const = 0;
  // The model's name, the key of its icon; empty for an unknown model.
  virtual CStr ModelName(int32_t modelNum) const = 0;

  // ---- The camera ----
  virtual CVector CameraPosition() const = 0;
  // The unit direction the camera looks along.
  virtual CVector CameraDirection() const = 0;

  // ---- Orders ----
  virtual bool HasSelection() const = 0;
  // The troop the camera follows; -1 for none.
  virtual int32_t FollowedTroop() const = 0;
  // The directed spell effect's three values; (-1, -1, -1) for none.
  virtual CVector OrderDirection() const = 0;
  virtual void PostCommand(const CClientPacket& packet) = 0;
  // The key impulse pressed and released at once.
  virtual void PressImpulse(int32_t impulse) = 0;
};
