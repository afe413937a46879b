/*
 * Turns the command line into a DevLevelOptions record. Each option is looked up by its exact name
 * and its value is the argument after it. Numbers are checked strictly, and a refused one leaves
 * its default and a log line.
 */
#include "viskor/client/DevLevelOptions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/Log.h"

namespace {

constexpr const char* kLevelOption = "-level";
constexpr const char* kSceneOption = "-loadScene";
constexpr const char* kSeedOption = "-seed";
constexpr const char* kFixedStepOption = "-fixedStep";

bool HasOption(const std::vector<CStr>& args, const char* option) {
  return std::find(args.begin(), args.end(), CStr(option)) != args.end();
}

// The argument after the option; empty when the option or its argument is missing.
CStr OptionValue(const std::vector<CStr>& args, const char* option) {
  const auto found = std::find(args.begin(), args.end(), CStr(option));
  if (found == args.end() || found + 1 == args.end()) return CStr();
  return *(found + 1);
}

// A seed is a whole decimal number from 0 to 2^32 - 1.
bool ParseSeed(const CStr& text, uint32_t& seed) {
  // 4294967295 has ten digits, so longer texts are refused, even with leading zeros; ten digits
  // cannot overflow the 64-bit sum.
  if (text.empty() || text.length() > 10) return false;
  uint64_t value = 0;
  for (const char* c = text.c_str(); *c; ++c) {
    if (*c < '0' || *c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(*c - '0');
  }
  if (value > UINT32_MAX) return false;
  seed = static_cast<uint32_t>(value);
  return true;
}

// A step is a decimal number of seconds within the bounds, taken in whole milliseconds; 0 for
// anything else.
uint32_t ParseFixedStepMs(const CStr& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const double seconds = std::strtod(begin, &end);
  // The end pointer must reach the end of the text, so "0.02s" is refused.
  if (text.empty() || end != begin + text.length() || !std::isfinite(seconds)) return 0;
  if (seconds < DevLevelOptions::kMinFixedStep || seconds > DevLevelOptions::kMaxFixedStep) return 0;
  // 0.0166 becomes 17 ms. The lower bound gives 1 ms, so an accepted step is never 0.
  return static_cast<uint32_t>(std::lround(seconds * 1000.0));
}

}  // namespace

DevLevelOptions DevLevelOptions::FromArgs(const std::vector<CStr>& args) {
  DevLevelOptions options;
  options.LevelFile = OptionValue(args, kLevelOption);
  options.SceneFile = OptionValue(args, kSceneOption);
  // Presence is tested apart from the value, so an option without its argument is logged too.
  if (HasOption(args, kFixedStepOption)) {
    const CStr step = OptionValue(args, kFixedStepOption);
    options.FixedStepMs = ParseFixedStepMs(step);
    if (options.FixedStepMs == 0) VOK_LOG(LOG_INFO, CStr("-fixedStep: not a step from 0.001 to 0.25 seconds: ") + step);
  }
  if (!HasOption(args, kSeedOption)) return options;
  const CStr seed = OptionValue(args, kSeedOption);
  options.HasSeed = ParseSeed(seed, options.Seed);
  if (!options.HasSeed) VOK_LOG(LOG_INFO, CStr("-seed: not a seed from 0 to 4294967295: ") + seed);
  return options;
}

CStr DevLevelOptions::DiskScenePath(const CStr& name) {
  std::string path = name.c_str();
  std::replace(path.begin(), path.end(), '\\', '/');
  // With an error code, a failed file check returns false instead of throwing.
  std::error_code error;
  if (path.empty() || !std::filesystem::is_regular_file(path, error)) return name;
  return CStr(std::filesystem::absolute(path, error).c_str());
}
