/*
 * Turns the option text into three counts and copies them into the renderer's test controls. Parse
 * works through the list pair by pair, storing good counts and noting bad pairs; Apply then passes
 * on whatever the counts hold.
 */
#include "engine/app/DeviceTestOptions.h"

#include <charconv>
#include <string_view>

#include "platform/d3d/TestControl.h"

namespace {

constexpr int32_t kMaxCount = 100000;

bool ParseCount(std::string_view text, int32_t& count) {
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end test refuses trailing characters, as in "3x", and an empty value fails in from_chars.
  // The count is written only on success, so a bad pair leaves the earlier value.
  if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > kMaxCount) return false;
  count = value;
  return true;
}

}  // namespace

bool DeviceTestOptions::Parse(const char* text) {
  // Only the errors start afresh; counts from an earlier Parse stay until a good pair names them
  // again.
  m_errors.clear();
  std::string_view rest = text ? text : "";
  // A trailing comma leaves nothing to read and is accepted, while two commas in a row give an
  // empty pair, which is noted as bad.
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string_view pair = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    const std::size_t equals = pair.find('=');
    const std::string_view name = pair.substr(0, equals);
    const std::string_view value = equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
    int32_t* target = name == "loseDevice"   ? &m_loseDevice
                      : name == "failResets" ? &m_failResets
                      : name == "failLocks"  ? &m_failLocks
                                             : nullptr;
    if (!target || !ParseCount(value, *target)) m_errors.push_back(std::string("bad pair \"") + std::string(pair) + "\"");
  }
  return m_errors.empty();
}

void DeviceTestOptions::Apply(d3d::TestControl& control) const {
  // Zero leaves both loss controls as they were, whereas the two failure counts below are
  // overwritten even with zero.
  if (m_loseDevice > 0) {
    control.loseDevice = 1;
    control.lostChecks = m_loseDevice;
  }
  control.failResets = m_failResets;
  control.failBufferLocks = m_failLocks;
}
