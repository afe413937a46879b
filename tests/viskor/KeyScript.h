#pragma once
// A script of timed key events for the program's "-inputScript" option
// (platform/input/InputScript.h), typed as a person types.

#include <cctype>
#include <cstddef>
#include <string>

namespace viskor_tests {

// DirectInput scan codes.
inline constexpr int kScanConsole = 0x29;
inline constexpr int kScanEnter = 0x1C;
inline constexpr int kScanBackspace = 0x0E;
inline constexpr int kScanLeftShift = 0x2A;
inline constexpr int kScanLeftAlt = 0x38;
inline constexpr int kScanF12 = 0x58;

// The scan code of a character on a US layout; 0 for one without a key here.
inline int ScanOf(char c) {
  static const std::string kRows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static const int kFirst[] = {0x02, 0x10, 0x1E, 0x2C};
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (int row = 0; row < 4; ++row) {
    const std::size_t at = kRows[row].find(lower);
    if (at != std::string::npos) return kFirst[row] + static_cast<int>(at);
  }
  switch (c) {
    case ' ': return 0x39;
    case '/': return 0x35;
    case '.': return 0x34;
    default: return 0;
  }
}

// The game time per frame of the program's tests that play a level ("-fixedStep"): their
// scripts then count game time, so frames, not the machine's speed, decide when a key comes.
inline constexpr const char* kFixedStep = "0.1";
inline constexpr int kFixedStepMs = 100;

// A script of timed key events (platform/input/InputScript.h). Every key stays down for a
// while and keys follow each other slowly, as a person types.
class KeyScript {
 public:
  static constexpr int kDownMs = 150;
  static constexpr int kStepMs = 300;

  KeyScript() = default;
  // For a program stepped by kFixedStepMs: a key goes down and up in one frame, which the input
  // plug-in still takes as a press, so that no slow frame holds it long enough to repeat; the
  // next key comes a frame later.
  static KeyScript Stepped() { return KeyScript(0, kFixedStepMs); }

  KeyScript& Wait(int ms) {
    m_at += ms;
    return *this;
  }
  KeyScript& Tap(int scan) {
    Line("down", scan, 0);
    Line("up", scan, m_downMs);
    m_at += m_stepMs;
    return *this;
  }
  KeyScript& Type(const std::string& text) {
    for (char c : text) {
      const bool shifted = std::isupper(static_cast<unsigned char>(c)) != 0;
      if (shifted) Line("down", kScanLeftShift, 0);
      Tap(ScanOf(c));
      if (shifted) Line("up", kScanLeftShift, -m_stepMs + m_downMs + 10);
    }
    return Tap(kScanEnter);
  }
  // The replay stands here until the file exists in the program's folder (a test that runs
  // several programs makes it once the others are where this one must follow them); the lines
  // after it count from then.
  KeyScript& Await(const std::string& file) {
    m_text += std::to_string(m_at) + " await " + file + "\n";
    m_at += m_stepMs;
    return *this;
  }
  // The mouse from the top left corner to the screen point, and a click of the left button
  // there, a frame apart each.
  KeyScript& Click(int x, int y) {
    Mouse("move -4000 -4000", 0);
    Mouse("move " + std::to_string(x) + " " + std::to_string(y), m_stepMs);
    Mouse("button 0 down", 2 * m_stepMs);
    Mouse("button 0 up", 3 * m_stepMs);
    m_at += 4 * m_stepMs;
    return *this;
  }
  // Holds the first key, taps into the second and keeps both down for ms.
  KeyScript& Hold(int modifier, int scan, int ms) {
    Line("down", modifier, 0);
    Line("down", scan, m_downMs);
    Line("up", scan, m_downMs + ms);
    Line("up", modifier, 2 * m_downMs + ms);
    m_at += 2 * m_downMs + ms + m_stepMs;
    return *this;
  }
  const std::string& Text() const { return m_text; }

 private:
  KeyScript(int downMs, int stepMs) : m_downMs(downMs), m_stepMs(stepMs) {}

  void Line(const char* action, int scan, int offset) {
    m_text += std::to_string(m_at + offset) + " " + action + " " + std::to_string(scan) + "\n";
  }
  void Mouse(const std::string& event, int offset) { m_text += std::to_string(m_at + offset) + " " + event + "\n"; }

  int m_downMs = kDownMs;
  int m_stepMs = kStepMs;
  int m_at = 300;
  std::string m_text;
};

}  // namespace viskor_tests
