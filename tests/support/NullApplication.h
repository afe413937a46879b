#pragma once
// NullApplication: an application whose game side does nothing. It loads no media, draws
// nothing, updates nothing and leaves every user event alone, like the game's own class before
// the game client lands. Tests, benchmarks and fuzz targets use it as it is, or derive from it
// and override what they watch.

#include "engine/app/vokApplication.h"

namespace testing_support {

class NullApplication : public vokApplication {
 public:
  bool InitMedia() override { return true; }
  void DoneMedia() override {}
  void Render(bool) override {}
  void FrameMove() override {}
  void ResetMotion() override {}
  int OnUserEvent(const AppEvent&) override { return 0; }
};

}  // namespace testing_support
