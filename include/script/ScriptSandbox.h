#pragma once
// ScriptSandbox: while one is open, scripts run as a level's scripts must, for a level may
// come from anybody. The file functions reach only files under the game's folder (the
// working directory): an absolute path, a ".." and a link that leads out of the folder are
// refused with a script error. And the run stops with a script error once it has executed
// its budget of instructions, with one log line naming the run: a script looping for ever
// would hold the game for ever. Sandboxes nest; the outermost one counts and names the run.

#include <cstdint>

#include "core/stringvok.h"

class ScriptSandbox {
 public:
  // Instructions of the Lua machine one run may execute: a trigger's run takes a few
  // thousand.
  static constexpr uint64_t kDefaultBudget = 10'000'000;

  explicit ScriptSandbox(const CStr& runName, uint64_t budget = kDefaultBudget);
  ~ScriptSandbox();
  ScriptSandbox(const ScriptSandbox&) = delete;
  ScriptSandbox& operator=(const ScriptSandbox&) = delete;

  static bool IsOpen();

 private:
  bool m_outermost = false;
};
