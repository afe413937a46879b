#pragma once
// A headless game server on the sample level: the sample's data files served from the source
// tree, the stub engine with the level's description, a queue that delivers events and a
// clock the test moves by hand.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "GObjTestSupport.h"
#include "Server/gameserver/GAllocObj.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/gameserver/GameServer.h"
#include "Server/net/SmartNetManager.h"
#include "Server/support/StubEventRunner.h"
#include "Server/support/StubServerEngine.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"

// The whole file as text.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A placed object that counts its updates and the time they brought.
class CountingObj : public GAllocObj {
  RT_DECLARE_CLASS(CountingObj)

 public:
  void Update(float dt, int32_t kind) override {
    ++Updates;
    Elapsed += dt;
    GAllocObj::Update(dt, kind);
  }
  int OnEvent(const GAIEvent& event) override {
    if (event.EventID == GE_GAME_START) ++GameStarts;
    return GAllocObj::OnEvent(event);
  }
  int32_t Updates = 0;
  float Elapsed = 0.0f;
  int32_t GameStarts = 0;
};

// Stands in for the unit class, the one class that blocks a placement.
class GUnit : public GAllocObj {
  RT_DECLARE_CLASS(GUnit)
};

class GameServerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new server with the hand clock, initialised on the sample level.
  std::unique_ptr<GameServer> NewServer();
  // Init and a local game of the level (or of a save game).
  void StartLevel(GameServer& server, const CStr& saveName = CStr());
  // Moves the clock and ticks.
  void TickAfter(GameServer& server, uint32_t ms);
  CountingObj* AddCounting(GameServer& server, const CVector& pos);
  // A time-period event for the object, due after the seconds.
  static void PostTimerEvent(int32_t recipient, float seconds) {
    GAIEvent later;
    later.EventID = GE_TIME_PERIOD;
    later.RecipientID = recipient;
    later.TimeOut = seconds;
    PostGameEvent(later);
  }

  std::filesystem::path m_previous;
  std::filesystem::path m_scratch;
  uint32_t m_now = 1000;
  StubServerEngine m_engine;
  StubEventRunner m_events;
};
