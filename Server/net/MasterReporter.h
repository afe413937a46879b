#pragma once
// Announcing a hosted game to an Internet listing service. The game asks its keys through
// these callbacks; no listing service is configured here, so the reporter in use is the
// null one, whose start fails with a clear error.

#include <cstdint>
#include <string>
#include <vector>

// What the listing service asks of the game (the host's beacon answers).
class IMasterQueryHost {
 public:
  virtual ~IMasterQueryHost() = default;
  // Server keys: 1 "hostname", 3 "gamever", 4 "hostport", 5 "mapname", 8 "numplayers",
  // 10 "maxplayers", 11 "gamemode"; "" for any other key.
  virtual std::string ServerKey(int key) const = 0;
  // Player key 21 "player_" of a player index; "" otherwise.
  virtual std::string PlayerKey(int key, int index) const = 0;
  virtual std::string TeamKey(int key, int index) const = 0;
  // The keys of one kind: 0 server, 1 player, 2 team.
  virtual std::vector<int> KeyList(int kind) const = 0;
  // Players (kind 1) or teams (kind 2).
  virtual int Count(int kind) const = 0;
  virtual void AddError(int code, const char* text) = 0;
};

class IMasterReporter {
 public:
  virtual ~IMasterReporter() = default;
  // 0 on success, else an error code of the listing service's table.
  virtual int Start(IMasterQueryHost& host, uint16_t queryPort) = 0;
  virtual void Think() = 0;
  virtual void Stop() = 0;
};

class NullMasterReporter final : public IMasterReporter {
 public:
  // The error code a start reports: no master server could be reached.
  static constexpr int NO_SERVICE = 3;
  int Start(IMasterQueryHost& host, uint16_t queryPort) override;
  void Think() override {}
  void Stop() override {}
};

// The texts of the listing service's error codes.
const char* GetReportingErrorText(int code);
