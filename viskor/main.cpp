// viskord: the game program. The game's root is the working directory. The program joins the
// game client to the engine and the game server: it supplies the scene's classes and the
// item servers, and shows the level of the development options through the stand-in view.

#include <memory>
#include <string>

#include "core/Kernel.h"
#include "core/Log.h"
#include "core/Timer.h"
#include "engine/items/ApplicationItemServers.h"
#include "engine/scene/SceneClasses.h"
#include "platform/window/MessagePump.h"
#include "viskor/LevelView.h"
#include "viskor/client/CVokaris.h"

namespace {

constexpr const char* kConfigPath = "data\\config.cfg";
constexpr const char* kLogName = "ostragar.log";

std::string JoinArguments(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

// The level of "-level <file>" (with "-seed", "-loadScene" and "saveScene"), loaded after
// the start-up and drawn from the level's camera.
class LevelViewStandIn final : public LevelStandIn {
 public:
  LevelViewStandIn(IRenderer* renderer, const LevelView::Options& options) : m_view(renderer, options) {}
  void FrameMove() override { m_view.FrameMove(); }
  void Render() override { m_view.Render(); }

 private:
  LevelView m_view;
};

std::unique_ptr<LevelStandIn> MakeLevelStandIn(vokApplication& application) {
  const LevelView::Options options = LevelView::OptionsFromArgs(application.GetArgs());
  if (options.FixedStepMs != 0) {
    g_Kernel->GetTimer()->SetFixedStep(options.FixedStepMs);
    VOK_LOGF(LOG_INFO, "The game time steps by %u ms every frame", options.FixedStepMs);
  }
  if (options.LevelFile.empty()) return nullptr;
  return std::make_unique<LevelViewStandIn>(application.GetRenderer(), options);
}

}  // namespace

// 0 after a normal quit; 1 when the start-up failed (the log says why). Ctrl+C or SIGTERM,
// even during the start-up, is a normal quit: the configuration is saved and the log closed.
int main(int argc, char** argv) {
  wnd::QuitOnSignals();
  const std::string commandLine = JoinArguments(argc, argv);
  // The scene's classes take their places in the application's class order.
  SupplySceneClasses();
  InstallItemServers();
  CVokaris game;
  game.SetLevelStandInFactory(MakeLevelStandIn);
  if (!game.init(CStr(kConfigPath), nullptr, CStr(kLogName), CStr(commandLine.c_str()))) return 1;
  game.Run();
  game.Shutdown();
  return 0;
}
