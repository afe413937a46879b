#pragma once
// Small pieces the in-game windows and the menus share: the real-time clock of their blinks,
// numbers as the windows show them, a real taken to a whole number safely, and a single press
// of one of the client's impulses, as a button that stands for a key gives it.

#include <cstdint>

#include "core/stringW.h"

class CVokaris;

namespace hud {

// The engine timer's real time in milliseconds; 0 without a timer.
uint32_t RealNowMs();
// "%d" of the value.
CStrW Decimal(int32_t value);
// Toward zero; a value that is no number gives 0, one beyond the int's range its nearest end.
int32_t Whole(double value);
// The impulse pressed (data 0 and 0) and released at once without its release handler.
void PressImpulse(CVokaris& game, int32_t impulse);

}  // namespace hud
