#pragma once
// Scripted keyboard and mouse for runs without a person at the keyboard (the command-line
// option "-inputScript <file>"): a text script of timed events (platform/input/InputScript.h)
// played into the input device on a thread of its own. The input plug-in reads the device's
// state, so a press and its release must not land in the same instant: playing on its own
// clock keeps the script's timing however long the program's frames take.
//
// Under a timer with a fixed step (the game time steps by frames, not by the wall clock) the
// script's times count game time instead, and FrameStep plays each frame's due events on the
// main thread: which frame an event reaches then depends on the frames alone. Presses and
// releases that reach the input plug-in in one read still give their events in order. A frame
// that waits for a key steps no game time; it counts one step of the script's time
// (WaitStep), so that the script can press the key.

#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/input/InputScript.h"

class Timer;

class InputReplay {
 public:
  InputReplay() = default;
  ~InputReplay();
  InputReplay(const InputReplay&) = delete;
  InputReplay& operator=(const InputReplay&) = delete;

  // False when the file cannot be read or a line was skipped; every skipped line is logged.
  bool Load(const char* fileName);
  // Plays from now; the script's times count from this call. Once only.
  void Start(const Timer& timer);
  // Once a frame, after the timer's new frame: with a fixed step, feeds the events due by the
  // game time; otherwise nothing.
  void FrameStep(const Timer& timer);
  // Once a frame that waits for a key instead: with a fixed step, the script's time goes on by
  // one step and the events due by then are fed.
  void WaitStep(const Timer& timer);
  // Waits for the player to stop; events not yet due are not played.
  void Stop();

 private:
  void Play();

  plat::InputScript m_script;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  bool m_started = false;
  bool m_followsFrames = false;
  uint32_t m_startGameTime = 0;
  // The steps the waits for a key added to the script's time.
  uint64_t m_waitedMs = 0;
};
