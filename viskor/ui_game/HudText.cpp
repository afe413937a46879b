/*
 * Stateless helpers that keep nothing between calls.
 */
#include "viskor/ui_game/HudText.h"

#include <algorithm>
#include <cmath>

#include "core/Kernel.h"
#include "core/Timer.h"
#include "viskor/client/CVokaris.h"

namespace hud {

uint32_t RealNowMs() {
  Timer* timer = g_Kernel->GetTimer();
  return timer ? timer->GetRealTime() : 0;
}

CStrW Decimal(int32_t value) {
  CStrW text;
  text.Format(u"%d", value);
  return text;
}

int32_t Whole(double value) {
  // The clamp lets NaN through, and converting NaN to an integer is undefined, so it is caught
  // first; 3e9 ends as 2147483647.
  if (std::isnan(value)) return 0;
  return static_cast<int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
}

void PressImpulse(CVokaris& game, int32_t impulse) {
  game.SetImpulseState(impulse, 1, 0, 0);
  game.ClearImpulse(impulse);
}

}  // namespace hud
