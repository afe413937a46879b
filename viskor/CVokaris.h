#pragma once
// CVokaris: the game's application class. Until the game client lands it loads no media and
// draws nothing of its own; with the development option "-level <level file>" it loads that
// level after the start-up and draws it every frame from the level's camera.

#include <memory>

#include "engine/app/vokApplication.h"

class LevelView;

class CVokaris final : public vokApplication {
 public:
  CVokaris();
  ~CVokaris() override;

  bool InitMedia() override;
  void DoneMedia() override;
  void Render(bool) override;
  void FrameMove() override;
  void ResetMotion() override {}
  int OnUserEvent(const AppEvent&) override { return 0; }

  LevelView* GetLevelView() const { return m_levelView.get(); }

 private:
  std::unique_ptr<LevelView> m_levelView;
};
