#pragma once
// LevelView: the development start option "-level <level file>". After the start-up the
// program loads the level into a world (with the loading screen), updates it every frame and
// draws it from the level's camera through the world's own drawing. While it lives the console
// command "saveWorld" writes the world's scene to "world1.xml".
//
// A level that names a server scene also runs its game (LevelGame): "-loadScene <file>" starts
// it from a saved scene instead, "-seed <n>" starts the server's random numbers from n, and the
// console command "saveScene <file>" saves the running game. "-fixedStep <seconds>" steps the
// game time by that much every frame instead of following the wall clock (Timer::SetFixedStep),
// so that a run's frames, not the machine's speed, decide what happens in it.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/ConsoleHandler.h"
#include "core/stringvok.h"
#include "engine/scene/ViewCamera.h"
#include "viskor/LevelGame.h"

class Client;
class IRenderer;
class World;

class LevelView final : public ConsoleHandler {
 public:
  // The console id of "saveWorld" among the game client's commands.
  static constexpr int32_t CMD_SAVE_WORLD = 0x1007;
  static constexpr int32_t CMD_SAVE_SCENE = 0x1008;

  // What the command line asks of the level.
  struct Options {
    CStr LevelFile;
    CStr SceneFile;
    bool HasSeed = false;
    uint32_t Seed = 0;
    // Milliseconds of game time per frame; 0 follows the wall clock.
    uint32_t FixedStepMs = 0;
  };

  // The shortest and the longest fixed step, in seconds: the game server takes no longer step.
  static constexpr double kMinFixedStep = 0.001;
  static constexpr double kMaxFixedStep = 0.25;

  LevelView(IRenderer* renderer, const Options& options);
  ~LevelView();
  LevelView(const LevelView&) = delete;
  LevelView& operator=(const LevelView&) = delete;

  // The level file the command line names after "-level"; empty when it names none.
  static CStr LevelFileFromArgs(const std::vector<CStr>& args);
  // The level file and the options that go with it; a malformed seed or step is logged and
  // left out.
  static Options OptionsFromArgs(const std::vector<CStr>& args);

  // The first call loads the level; every call updates the world and plays its demo.
  void FrameMove();
  // Sets the camera of the level on the renderer and draws the world.
  void Render();
  void OnCommand(int32_t id, const ConsoleArgs& args) override;

  // Where the level's game sends the server's packets, from its first frame on; see
  // LevelGame::SetPacketHandler.
  void SetPacketHandler(LevelGame::PacketHandler handler);

  World* GetWorld() const;
  LevelGame* GetGame() const { return m_game.get(); }
  ViewCamera& GetCamera() { return m_camera; }

 private:
  void ApplyCamera();
  void Load();

  IRenderer* m_renderer;
  Options m_options;
  // The client owns the world the level is shown in and the nodes of the game's objects.
  std::unique_ptr<Client> m_client;
  World* m_world = nullptr;
  std::unique_ptr<LevelGame> m_game;
  ViewCamera m_camera;
  bool m_loadTried = false;
  LevelGame::PacketHandler m_packetHandler;
};
