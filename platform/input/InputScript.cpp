/*
 * Turns script text into a list of events in time order and plays them into an InputDevice as time
 * passes. Parse splits the text into lines and tokens, and ParseLine checks each line and fills
 * one event, putting the file name of an await into m_awaited. The caller then calls Replay
 * repeatedly with the elapsed time; m_next marks the first event not yet fed, and m_held shifts
 * later times by what the awaits have cost. Rewind starts the same events over.
 */
#include "platform/input/InputScript.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <limits>
#include <system_error>

namespace plat {

namespace {

constexpr int64_t kMaxTime = 86400000;  // one day
constexpr int64_t kMaxMotion = 100000;
constexpr int64_t kMaxWheel = 1000;
constexpr std::size_t kMaxAwaitedPath = 255;

// The error_code overload reports a failed lookup as false instead of throwing, so Replay simply
// asks again on its next call.
bool FileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

// The tokens are views into the caller's text and live only as long as it does. The cut at '#'
// comes first, so a file name can hold neither '#' nor blanks; '\r' counts as a blank so that
// lines ending in CR LF parse too.
std::vector<std::string_view> Tokens(std::string_view line) {
  line = line.substr(0, line.find('#'));
  std::vector<std::string_view> tokens;
  std::size_t pos = 0;
  while (true) {
    pos = line.find_first_not_of(" \t\r", pos);
    if (pos == std::string_view::npos) break;
    const std::size_t end = std::min(line.find_first_of(" \t\r", pos), line.size());
    tokens.push_back(line.substr(pos, end - pos));
    pos = end;
  }
  return tokens;
}

// A decimal number with an optional minus sign, or a 0x hexadecimal one, within [low, high].
bool ParseNumber(std::string_view token, int64_t low, int64_t high, int64_t& value) {
  int base = 10;
  const bool negative = !token.empty() && token.front() == '-';
  if (negative) token.remove_prefix(1);
  // The sign is already gone, so "-0x10" gives -16. A bare "0x" is not taken as hexadecimal and
  // fails below, where the decimal parse stops at the x.
  if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
    token.remove_prefix(2);
    base = 16;
  }
  uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), magnitude, base);
  // The whole token must be used up: "12ab" is refused. So is "--5", because parsing into an
  // unsigned value accepts no minus sign.
  if (token.empty() || error != std::errc() || end != token.data() + token.size()) return false;
  // Keeps the conversion to int64_t and the negation below within range.
  if (magnitude > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
  value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  return value >= low && value <= high;
}

// The limits passed in must fit an int, or the cast would lose bits; value stays untouched on
// failure.
bool ParseInt(std::string_view token, int64_t low, int64_t high, int& value) {
  int64_t wide = 0;
  if (!ParseNumber(token, low, high, wide)) return false;
  value = static_cast<int>(wide);
  return true;
}

}  // namespace

bool InputScript::Parse(std::string_view text) {
  m_events.clear();
  m_awaited.clear();
  m_errors.clear();
  m_next = 0;
  m_held = 0;
  uint64_t earliest = 0;
  int number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::vector<std::string_view> tokens = Tokens(text.substr(0, end));
    // The last line may lack its newline: the removal is then capped at what is left, which ends
    // the loop.
    text.remove_prefix(std::min(end + 1, text.size()));
    if (tokens.empty()) continue;
    Event event{};
    const std::string why = ParseLine(tokens, earliest, event);
    if (!why.empty()) {
      m_errors.push_back("line " + std::to_string(number) + ": " + why);
      continue;
    }
    // Only accepted lines move the limit. After a line at 100 and a refused one at 50, a line at
    // 100 still passes; events of equal time play in script order.
    earliest = event.time;
    m_events.push_back(event);
  }
  return m_errors.empty();
}

std::string InputScript::ParseLine(const std::vector<std::string_view>& tokens, uint64_t earliest, Event& event) {
  int64_t time = 0;
  if (!ParseNumber(tokens[0], 0, kMaxTime, time)) return "bad time";
  if (static_cast<uint64_t>(time) < earliest) return "time goes back";
  event.time = static_cast<uint64_t>(time);
  if (tokens.size() < 2) return "no event";
  const std::string_view word = tokens[1];
  const std::size_t args = tokens.size() - 2;
  if (word == "down" || word == "up") {
    event.action = word == "down" ? Action::KeyDown : Action::KeyUp;
    if (args != 1 || !ParseInt(tokens[2], 1, 255, event.a)) return "expected one scan code 1..255";
    return {};
  }
  if (word == "move") {
    event.action = Action::Move;
    if (args != 2 || !ParseInt(tokens[2], -kMaxMotion, kMaxMotion, event.a) ||
        !ParseInt(tokens[3], -kMaxMotion, kMaxMotion, event.b)) {
      return "expected dx and dy";
    }
    return {};
  }
  if (word == "wheel") {
    event.action = Action::Wheel;
    if (args != 1 || !ParseInt(tokens[2], -kMaxWheel, kMaxWheel, event.a)) return "expected wheel steps";
    return {};
  }
  if (word == "button") {
    if (args != 2 || !ParseInt(tokens[2], 0, kInputMouseButtons - 1, event.a)) return "expected button 0..7";
    if (tokens[3] != "down" && tokens[3] != "up") return "expected down or up";
    event.action = tokens[3] == "down" ? Action::ButtonDown : Action::ButtonUp;
    return {};
  }
  if (word == "focus") {
    if (args != 1 || (tokens[2] != "on" && tokens[2] != "off")) return "expected on or off";
    event.action = tokens[2] == "on" ? Action::FocusOn : Action::FocusOff;
    return {};
  }
  if (word == "await") {
    if (args != 1 || tokens[2].size() > kMaxAwaitedPath) return "expected one file name";
    event.action = Action::Await;
    // The index is taken before the name is added, so it points at that name. No check follows
    // that could still refuse the line, so names and await events stay paired.
    event.a = static_cast<int>(m_awaited.size());
    m_awaited.emplace_back(tokens[2]);
    return {};
  }
  return "unknown event '" + std::string(word) + "'";
}

const std::vector<std::string>& InputScript::Errors() const { return m_errors; }

std::size_t InputScript::Size() const { return m_events.size(); }

bool InputScript::Replay(InputDevice& device, uint64_t elapsedMs) {
  // Times are script times, so the wait so far is added before comparing with the real elapsed
  // time.
  while (m_next < m_events.size() && m_events[m_next].time + m_held <= elapsedMs) {
    const Event& event = m_events[m_next];
    if (event.action == Action::Await) {
      // The await stays the next event, so later calls test the file again and nothing after it
      // plays early.
      if (!FileExists(m_awaited[static_cast<std::size_t>(event.a)])) break;
      // Replaces the earlier wait rather than adding to it, since elapsedMs already contains that.
      // An await at 100 seen at 450 sets 350, and an event at 150 is then due at 500.
      m_held = elapsedMs - event.time;
    }
    Apply(device, event);
    ++m_next;
  }
  return m_next < m_events.size();
}

void InputScript::Rewind() {
  m_next = 0;
  m_held = 0;
}

// ParseLine has limited scan codes to 1..255, so the narrowing casts lose nothing.
void InputScript::Apply(InputDevice& device, const Event& event) {
  switch (event.action) {
    case Action::KeyDown:
      return device.KeyDown(static_cast<uint8_t>(event.a));
    case Action::KeyUp:
      return device.KeyUp(static_cast<uint8_t>(event.a));
    case Action::Move:
      return device.MouseMotion(event.a, event.b);
    case Action::Wheel:
      return device.Wheel(event.a);
    case Action::ButtonDown:
      return device.Button(event.a, true);
    case Action::ButtonUp:
      return device.Button(event.a, false);
    case Action::FocusOn:
      return device.Focus(true);
    case Action::FocusOff:
      return device.Focus(false);
    case Action::Await:
      return;
  }
}

}  // namespace plat
