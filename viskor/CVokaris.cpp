/*
 * Passes the application's media, render and frame calls on to a LevelView that exists only
 * between InitMedia and DoneMedia, and only when a level file was named.
 */
#include "viskor/CVokaris.h"

#include "viskor/LevelView.h"

#include "core/Kernel.h"
#include "core/Log.h"
#include "core/Timer.h"

CVokaris::CVokaris() = default;

CVokaris::~CVokaris() = default;

bool CVokaris::InitMedia() {
  const LevelView::Options options = LevelView::OptionsFromArgs(GetArgs());
  // Set before the view is made, because the level's game chooses its clock by the fixed step when
  // it starts.
  if (options.FixedStepMs != 0) {
    g_Kernel->GetTimer()->SetFixedStep(options.FixedStepMs);
    VOK_LOGF(LOG_INFO, "The game time steps by %u ms every frame", options.FixedStepMs);
  }
  if (!options.LevelFile.empty()) m_levelView = std::make_unique<LevelView>(GetRenderer(), options);
  return true;
}

void CVokaris::DoneMedia() { m_levelView.reset(); }

void CVokaris::Render(bool) {
  if (m_levelView) m_levelView->Render();
}

void CVokaris::FrameMove() {
  if (m_levelView) m_levelView->FrameMove();
}
