#pragma once
// CVokaris: the game's application class. Until the game client lands it loads no media,
// draws nothing and updates nothing: the program starts, runs its loop and quits.

#include "engine/app/vokApplication.h"

class CVokaris final : public vokApplication {
 public:
  bool InitMedia() override { return true; }
  void DoneMedia() override {}
  void Render(bool) override {}
  void FrameMove() override {}
  void ResetMotion() override {}
  int OnUserEvent(const AppEvent&) override { return 0; }
};
