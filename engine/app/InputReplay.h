#pragma once
// Scripted keyboard and mouse for runs without a person at the keyboard (the command-line
// option "-inputScript <file>"): a text script of timed events (platform/input/InputScript.h)
// played into the input device on a thread of its own. The input plug-in reads the device's
// state, so a press and its release must not land in the same instant: playing on its own
// clock keeps the script's timing however long the program's frames take.

#include <atomic>
#include <thread>

#include "platform/input/InputScript.h"

class InputReplay {
 public:
  InputReplay() = default;
  ~InputReplay();
  InputReplay(const InputReplay&) = delete;
  InputReplay& operator=(const InputReplay&) = delete;

  // False when the file cannot be read or a line was skipped; every skipped line is logged.
  bool Load(const char* fileName);
  // Plays from now; the script's times count from this call. Once only.
  void Start();
  // Waits for the player to stop; events not yet due are not played.
  void Stop();

 private:
  void Play();

  plat::InputScript m_script;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
};
