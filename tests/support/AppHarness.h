#pragma once
// AppHarness: the engine started headless for tests. The application runs its whole start-up
// on the real renderer plug-in (SDL's offscreen driver) in a temporary game folder that holds
// a copy of the repository's sample data, so a test can draw through the application and the
// window toolkit and read back the pixels.
//
// The plug-ins are loaded from the build's plug-in folder (vokApplication::SetPluginFolder);
// the game folder becomes the working directory while the harness lives. One harness at a
// time: the application object and the Kernel's file system are process-wide.

#include <functional>
#include <string>
#include <vector>

#include "support/EngineTest.h"
#include "support/ImageFiles.h"
#include "support/NullApplication.h"

namespace testing_support {

struct AppHarnessOptions {
  int width = 1024;
  int height = 768;
  // Paths below data/ to copy (files or folders, slashes); empty copies all of data/. The
  // configuration, the data-source list and the start-up script are always copied.
  std::vector<std::string> dataParts;
};

// The temporary game folder: made, filled and entered before the application is built, left
// and removed after it is gone.
class AppHarnessRoot {
 protected:
  explicit AppHarnessRoot(const AppHarnessOptions& options);
  ~AppHarnessRoot();
  AppHarnessRoot(const AppHarnessRoot&) = delete;
  AppHarnessRoot& operator=(const AppHarnessRoot&) = delete;

  TempDir m_root;
  std::string m_previousDir;
};

// The renderer's back buffer now, 0xAARRGGBB top row first; empty when it cannot be read.
// Call it inside a scene, before the scene is presented.
TestImage ReadBackBuffer(IRenderer& renderer);

class AppHarness final : private AppHarnessRoot, public NullApplication {
 public:
  explicit AppHarness(const AppHarnessOptions& options = {});
  ~AppHarness() override;

  // The start-up succeeded; every other operation needs it.
  bool Started() const { return m_started; }
  const std::string& Root() const { return m_root.Path(); }

  // One scene with the test's drawing on a cleared back buffer; returns the back buffer as
  // it is before the scene is presented.
  TestImage DrawScene(const std::function<void()>& draw, uint32_t clearColour = 0xFF000000u);
  // The application's own frame (game, windows, console); the game's part calls onRender.
  int RunFrame();
  // Device failures as the command-line option "-deviceTest" gives them.
  bool ForceDeviceFailures(const char* list) { return ApplyDeviceTestOptions(list); }
  // The back buffer now, 0xAARRGGBB top row first; empty when it cannot be read. Call it
  // inside a scene, before the scene is presented.
  TestImage ReadBack();

  // Called by the game's Render of each RunFrame.
  std::function<void()> onRender;
  // Given the game's user events, and those no window took; nonzero when taken.
  std::function<int(const AppEvent&)> onUserEvent;

  int OnUserEvent(const AppEvent& event) override { return onUserEvent ? onUserEvent(event) : 0; }

  void Render(bool) override {
    if (onRender) onRender();
  }

 private:
  bool m_started = false;
};

}  // namespace testing_support
