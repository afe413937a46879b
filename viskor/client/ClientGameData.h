#pragma once
// What the client asks of the game data: model and object names, a spell's mana cost and
// the perk table. The game runs its server in the same process, so the client reads the
// tables directly; numbers from packets are looked up here and answer "none" past a table.

#include <cstdint>

#include "core/stringW.h"
#include "core/stringvok.h"

class GPerk;

class ClientGameData {
 public:
  virtual ~ClientGameData() = default;

  // Empty for a number outside the model table.
  virtual CStr GetModelName(int32_t modelNum) const = 0;
  // Empty when the name has no display text.
  virtual CStrW GetModelDisplayName(const CStr& name) const = 0;
  // Empty for a number outside the model table.
  virtual CStrW GetModelDisplayNameByNum(int32_t modelNum) const = 0;
  // Empty for an id without an object.
  virtual CStrW GetObjDisplayName(int32_t objId) const = 0;
  // The spell model's mana cost; 0 for a number outside the table or a model without spell data.
  virtual int32_t GetManaCost(int32_t modelNum) const = 0;
  // Null when the perk table has no such id.
  virtual const GPerk* FindPerk(int32_t id) const = 0;
};

// The tables of the process's game server; every answer is "none" while no game exists.
class ServerGameData final : public ClientGameData {
 public:
  CStr GetModelName(int32_t modelNum) const override;
  CStrW GetModelDisplayName(const CStr& name) const override;
  CStrW GetModelDisplayNameByNum(int32_t modelNum) const override;
  CStrW GetObjDisplayName(int32_t objId) const override;
  int32_t GetManaCost(int32_t modelNum) const override;
  const GPerk* FindPerk(int32_t id) const override;
};
