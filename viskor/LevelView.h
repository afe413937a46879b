#pragma once
// LevelView: the development start option "-level <level file>". After the start-up the
// program loads the level into a world (with the loading screen), updates it every frame and
// draws it from the level's camera through the world's own drawing. While it lives the console
// command "saveWorld" writes the world's scene to "world1.xml".

#include <memory>

#include "core/ConsoleHandler.h"
#include "core/stringvok.h"
#include "engine/scene/ViewCamera.h"

class IRenderer;
class World;

class LevelView final : public ConsoleHandler {
 public:
  // The console id of "saveWorld" among the game client's commands.
  static constexpr int32_t CMD_SAVE_WORLD = 0x1007;

  LevelView(IRenderer* renderer, const CStr& levelFile);
  ~LevelView();
  LevelView(const LevelView&) = delete;
  LevelView& operator=(const LevelView&) = delete;

  // The level file the command line names after "-level"; empty when it names none.
  static CStr LevelFileFromArgs(const std::vector<CStr>& args);

  // The first call loads the level; every call updates the world and plays its demo.
  void FrameMove();
  // Sets the camera of the level on the renderer and draws the world.
  void Render();
  void OnCommand(int32_t id, const ConsoleArgs& args) override;

  World* GetWorld() const { return m_world.get(); }
  ViewCamera& GetCamera() { return m_camera; }

 private:
  void ApplyCamera();

  IRenderer* m_renderer;
  CStr m_levelFile;
  std::unique_ptr<World> m_world;
  ViewCamera m_camera;
  bool m_loadTried = false;
};
