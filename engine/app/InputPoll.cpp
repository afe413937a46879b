#include "engine/app/InputPoll.h"

#include <algorithm>

#include "core/AppEvent.h"
#include "core/IInput.h"
#include "engine/app/EventRing.h"

namespace {

// Keypad Enter arrives with this scan code; a key table without an entry for it gives code 0.
constexpr uint8_t kScanKeypadEnter = 0x9C;
constexpr uint16_t kKeyEnter = 0x04;
constexpr int32_t kMouseButtons = 3;
constexpr int32_t kWheelStep = 120;

// Two 16-bit values in one data word, the first in the low half.
int32_t PackPair(int32_t low, int32_t high) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(low)) |
                              static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16);
}

AppEvent MakeEvent(double time, int32_t type, int32_t data0, int32_t data1) {
  return AppEvent{time, type, data0, data1, 0, 0, 0};
}

}  // namespace

void InputPoll::SetMousePos(int32_t x, int32_t y) {
  m_mouseX = x;
  m_mouseY = y;
}

void InputPoll::Poll(IInput& input, EventRing& ring, const rend::Viewport& viewport, double now) {
  input.UpdateMouse();
  PollKeys(input, ring);
  PollMouse(input, ring, viewport, now);
}

void InputPoll::PollKeys(IInput& input, EventRing& ring) {
  uint16_t code = 0;
  uint8_t scan = 0;
  bool pressed = false;
  double stamp = 0.0;
  while (input.GetEvent(code, scan, pressed, stamp, true)) {
    if ((code & 0xFF) == 0 && scan == kScanKeypadEnter) code |= kKeyEnter;
    const auto data0 = static_cast<int32_t>(static_cast<uint32_t>(code) | static_cast<uint32_t>(scan) << 24);
    // The plug-in stamps its events in milliseconds of the engine timer.
    ring.Push(MakeEvent(stamp * 0.001, pressed ? AE_KEYDOWN : AE_KEYUP, data0, 0));
  }
}

// Every mouse event of one poll carries the same time and the position after the motion.
void InputPoll::PollMouse(IInput& input, EventRing& ring, const rend::Viewport& viewport, double now) {
  const int32_t dx = input.GetMouseDX();
  const int32_t dy = input.GetMouseDY();
  if (dx != 0 || dy != 0) {
    const auto left = static_cast<int32_t>(viewport.X);
    const auto top = static_cast<int32_t>(viewport.Y);
    // The far edges are inclusive: the pointer can rest at x + width.
    m_mouseX = std::clamp(m_mouseX + dx, left, left + static_cast<int32_t>(viewport.Width));
    m_mouseY = std::clamp(m_mouseY + dy, top, top + static_cast<int32_t>(viewport.Height));
    ring.Push(MakeEvent(now, AE_MOUSEMOVE, PackPair(m_mouseX, m_mouseY), PackPair(dx, dy)));
  }
  const int32_t position = PackPair(m_mouseX, m_mouseY);
  int32_t buttons = 0;
  for (int32_t i = 0; i < kMouseButtons; ++i) {
    const bool down = input.IsMouseButtonDown(i) != 0;
    if (down) buttons |= 1 << i;
    if (down != (((m_buttons >> i) & 1) != 0)) ring.Push(MakeEvent(now, AE_LBUTTON + i, position, down ? 1 : 0));
  }
  m_buttons = buttons;
  const int32_t dz = input.GetMouseDZ();
  if (dz != 0) ring.Push(MakeEvent(now, AE_WHEEL, position, dz / kWheelStep));
}
