#pragma once
// A text script of timed keyboard and mouse events, replayed into an InputDevice so that
// end-to-end runs need no person at the keyboard. One event per line:
//
//   <ms> down <scan>             key pressed; scan code 1..255, decimal or 0x hex
//   <ms> up <scan>               key released
//   <ms> move <dx> <dy>          mouse motion, -100000..100000 each
//   <ms> wheel <steps>           wheel notches, -1000..1000, positive away from the user
//   <ms> button <0-7> down|up    mouse button (0 left, 1 right, 2 middle)
//   <ms> focus on|off            the window gains or loses the focus
//   <ms> await <file>            the replay stands here until the file exists (a path of at
//                                most 255 bytes, relative to the working directory); the
//                                times of the later lines count on from the moment it is seen
//
// <ms> counts milliseconds from the start of the replay (0..86400000) and never goes back.
// '#' starts a comment; blank lines are skipped. Example:
//
//   0    focus on
//   100  down 0x2A   # left Shift
//   120  down 0x1E   # A
//   180  up 0x1E
//   200  up 0x2A
//   250  move 15 -4
//
// A line that does not parse is skipped and noted; the rest of the script still plays.
// "await" lets a test that runs several programs order their input: the test makes the file
// once the others have got where this one's next events must follow them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/InputDevice.h"

namespace plat {

class InputScript {
 public:
  // Replaces the script; false when any line was skipped (see Errors).
  bool Parse(std::string_view text);
  // "line <n>: <why>" for each skipped line.
  const std::vector<std::string>& Errors() const;
  std::size_t Size() const;

  // Feeds the device every event due at elapsedMs that it has not fed yet, in order, up to an
  // "await" whose file is not there yet. True while events remain.
  bool Replay(InputDevice& device, uint64_t elapsedMs);
  void Rewind();

 private:
  enum class Action { KeyDown, KeyUp, Move, Wheel, ButtonDown, ButtonUp, FocusOn, FocusOff, Await };
  // An "await" keeps the index of its file in a.
  struct Event {
    uint64_t time;
    Action action;
    int a;
    int b;
  };

  // Empty on success, otherwise why the line was refused.
  std::string ParseLine(const std::vector<std::string_view>& tokens, uint64_t earliest, Event& event);
  static void Apply(InputDevice& device, const Event& event);

  std::vector<Event> m_events;
  std::vector<std::string> m_awaited;
  std::vector<std::string> m_errors;
  std::size_t m_next = 0;
  // How long the awaits passed so far held the replay: what later times count on from.
  uint64_t m_held = 0;
};

}  // namespace plat
