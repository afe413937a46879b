#pragma once
// DevLevelOptions: the development start options of the command line. "-level <level file>"
// starts that level as a single game at once, with rendering on and no key wait;
// "-loadScene <file>" starts its game from a saved scene instead, "-seed <n>" starts the
// server's random numbers from n, and "-fixedStep <seconds>" steps the game time by that much
// every frame instead of following the wall clock (Timer::SetFixedStep), so that a run's
// frames, not the machine's speed, decide what happens in it.

#include <cstdint>
#include <vector>

#include "core/stringvok.h"

struct DevLevelOptions {
  // The shortest and the longest fixed step, in seconds: the game server takes no longer step.
  static constexpr double kMinFixedStep = 0.001;
  static constexpr double kMaxFixedStep = 0.25;

  CStr LevelFile;
  CStr SceneFile;
  bool HasSeed = false;
  uint32_t Seed = 0;
  // Milliseconds of game time per frame; 0 follows the wall clock.
  uint32_t FixedStepMs = 0;

  // The options the command line gives; a malformed seed or step is logged and left out.
  static DevLevelOptions FromArgs(const std::vector<CStr>& args);
  // A saved scene written after the start lies outside what the file system scanned then: a
  // file on the disk is read by its absolute path, anything else by its data name.
  static CStr DiskScenePath(const CStr& name);
};
