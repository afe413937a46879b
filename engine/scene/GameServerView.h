#pragma once
// What the scene side of a game asks of the game server: the model name of an object (for
// the replication reports), the coarse passability grid (a unit's ground sound), the
// game object container's model table (a unit marker's size) and the relations between
// players (whose units lift the fog of war). The game server implements it;
// the scene never reaches the server in any other way.

#include <cstdint>

#include "core/stringvok.h"

class GameServerView {
 public:
  virtual ~GameServerView() = default;
  // The model name of the object with that id; "Model Unknown" when the id is not known.
  virtual CStr GetObjModelName(int32_t objectId) const = 0;
  // The byte of the coarse passability grid at a point in server world units; 255 outside.
  virtual int32_t GetPassValueAt(float x, float y) const = 0;
  // The number of entries of the model table; model numbers run from 0 below it.
  virtual int32_t GetModelCount() const = 0;
  // The "Class" of a model of the table, and for class "GUnit" the "ColRadius" of its first
  // level record (0 when it has none). Asked only for numbers below GetModelCount.
  virtual CStr GetModelClass(int32_t modelNum) const = 0;
  virtual float GetModelColRadius(int32_t modelNum) const = 0;
  // How player a regards player b: 1 enemy, 2 neutral, 3 ally, 4 the same player.
  virtual int32_t GetRelation(int32_t a, int32_t b) const = 0;
};
