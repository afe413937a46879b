#pragma once
// AppEvent: the one record in which every input and interface event of the program travels
// through the application's event ring, and EventSink, whatever receives them.

#include <cstdint>

enum AppEventType : int32_t {
  AE_QUIT = 1,
  AE_ACTIVATE = 2,
  AE_SETMODE = 3,
  AE_MODECHANGED = 4,
  AE_HANDLER_OFF = 5,
  AE_HANDLER_ON = 6,
  AE_KEYDOWN = 7,  // data0: key code in bits 0-15, scan code in bits 24-31
  AE_KEYUP = 8,
  AE_MOUSEMOVE = 9,
  AE_LBUTTON = 10,
  AE_RBUTTON = 11,
  AE_MBUTTON = 12,
  AE_WHEEL = 13,  // data0: x, y; data1 low half: signed wheel steps
  AE_WNDMOUSEMOVE = 14,
  AE_CLOSEMODAL = 15,
  AE_COMMAND = 16,
  AE_MODALENDED = 17,
  AE_TOOLTIP_SHOW = 18,
  AE_TOOLTIP_HIDE = 19,
  AE_USER = 0x10000,
};

// Modifier bits in the high byte of a 16-bit key code.
inline constexpr int32_t KEYMOD_RWIN = 0x0100;
inline constexpr int32_t KEYMOD_LWIN = 0x0200;
inline constexpr int32_t KEYMOD_RALT = 0x0400;
inline constexpr int32_t KEYMOD_LALT = 0x0800;
inline constexpr int32_t KEYMOD_RSHIFT = 0x1000;
inline constexpr int32_t KEYMOD_LSHIFT = 0x2000;
inline constexpr int32_t KEYMOD_RCTRL = 0x4000;
inline constexpr int32_t KEYMOD_LCTRL = 0x8000;

// 32 bytes: it goes through the ring by value. Windows are named by id, never by pointer.
struct AppEvent {
  double time;  // seconds
  int32_t type;
  int32_t data0;
  int32_t data1;
  int32_t data2;
  int32_t data3;
  int32_t reserved;
};
static_assert(sizeof(AppEvent) == 32);

class EventSink {
 public:
  // Nonzero when the event was consumed.
  virtual int OnEvent(const AppEvent& event) = 0;

 protected:
  ~EventSink() = default;
};
