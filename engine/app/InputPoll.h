#pragma once
// One poll of the input plug-in into the application's event ring: key events as the
// plug-in queued them, then the mouse's motion, its three buttons and its wheel. The poll
// keeps the mouse position the events carry, summed from the motion and held inside the
// viewport, and the buttons seen last time, so that only changes become events.

#include <cstdint>

#include "core/IRenderer.h"

class EventRing;
class IInput;

class InputPoll {
 public:
  // now: seconds, the time of the mouse events (key events keep the plug-in's own stamp).
  void Poll(IInput& input, EventRing& ring, const rend::Viewport& viewport, double now);

  int32_t MouseX() const { return m_mouseX; }
  int32_t MouseY() const { return m_mouseY; }
  void SetMousePos(int32_t x, int32_t y);

 private:
  void PollKeys(IInput& input, EventRing& ring);
  void PollMouse(IInput& input, EventRing& ring, const rend::Viewport& viewport, double now);

  int32_t m_mouseX = 100;
  int32_t m_mouseY = 100;
  int32_t m_buttons = 0;  // bits 0-2: left, right, middle
};
