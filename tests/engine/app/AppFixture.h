#pragma once
// An application on the FakeRenderer, active, with a console of its own that the fixture
// puts in place of the engine's for the test's duration. The game's side records what the
// frame asks of it, and every event the application handles.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/AppEvent.h"
#include "core/Console.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/app/GameServices.h"
#include "engine/app/vokApplication.h"
#include "support/FakeRenderer.h"
#include "support/PumpedApplication.h"

namespace app_test {

class TestApplication final : public testing_support::PumpedApplication {
 public:
  using vokApplication::Frame;
  using vokApplication::RegisterCommands;

  void Render(bool fullRedraw) override { m_renders.push_back(fullRedraw); }
  void FrameMove() override { ++m_frameMoves; }
  int OnTestEvent(const AppEvent&) override { return 1; }
  // Records every event; a quit is swallowed so that no quit message outlives the test.
  int OnEvent(const AppEvent& event) override {
    m_events.push_back(event.type);
    if (event.type == AE_QUIT) return 1;
    return vokApplication::OnEvent(event);
  }

  // One pass of the main loop: handles what waits in the ring, then runs a frame.
  void DispatchQueued() { Pump(); }

  std::vector<bool> m_renders;
  std::vector<int32_t> m_events;
  int m_frameMoves = 0;
};

// The network manager's start synchronisation as a test sets it.
class FakeNet final : public NetStartSync {
 public:
  int32_t GetMode() const override { return m_mode; }
  bool IsStartRequested() const override { return m_requested; }
  bool IsWaitingForPeers() override { return m_waitingForPeers; }
  bool CheckAllStarted() override { return m_allStarted; }
  int32_t FindBrokenPeer() override { return m_brokenPeer; }

  int32_t m_mode = MODE_LOCAL;
  bool m_requested = true;
  bool m_waitingForPeers = true;
  bool m_allStarted = false;
  int32_t m_brokenPeer = -1;
};

// A game server that counts the starts.
class FakeServer final : public GameStartQuit {
 public:
  void StartGame() override { ++m_starts; }
  void SendQuitGame() override {}
  int m_starts = 0;
};

class AppFixture : public ::testing::Test {
 protected:
  static constexpr int32_t kWidth = 1024;
  static constexpr int32_t kHeight = 768;

  AppFixture();
  ~AppFixture() override;

  static EngineCfg& Cfg() { return g_Kernel->GetEngineCfg(); }
  vokConsole& Console() { return *m_console; }
  // The console's lines, trailing spaces removed, blank ones left out.
  std::vector<std::string> ConsoleLines() const;
  void Key(int32_t type, uint32_t code, uint32_t scan = 0);
  // The renderer's calls of one frame, limited to those that show what the frame did.
  std::vector<std::string> FrameCalls();

  FakeRenderer m_renderer;
  TestApplication m_app;

 private:
  vokConsole* m_console = nullptr;
  vokConsole* m_savedConsole = nullptr;
  int32_t m_savedMode[3] = {};
};

}  // namespace app_test
