/*
 * Turns a scan code into a character or a small control code by one lookup in a 256-byte table.
 * The built-in pair is expanded at compile time from short lists of keys; the host pair is
 * allocated and owned by the object. Translate prefers the host pair while it is chosen and
 * present, and SetHost replaces it as a whole.
 */
#include "inkavel/KeyTables.h"

#include <array>
#include <cstring>

#include "core/Hooks.h"

namespace {

using Table = std::array<uint8_t, KeyTables::SIZE>;

// Runs of printable keys: consecutive scan codes from first, one character each.
struct PrintableRun {
  uint8_t first;
  const char* normal;
  const char* shifted;
};

// A character's place in its string is added to first: in the run from 0x10, w is at place 1, so
// 0x11 gives w, or W with Shift. Both strings of a run need the same length, or one table lacks
// the keys at its end.
constexpr PrintableRun kPrintable[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'", "ASDFGHJKL:\""},
    {0x29, "`", "~"},
    {0x2B, "\\", "|"},
    {0x2C, "zxcvbnm,./", "ZXCVBNM<>?"},
    {0x37, "*", "*"},
    {0x39, " ", " "},
    {0x47, "789-456+1230.", "789-456+1230."},  // the keypad
    {0xB3, ",", ","},                          // keypad comma
    {0xB5, "/", "/"},                          // keypad divide
};

// Control keys give the same small code with and without Shift.
struct ControlKey {
  uint8_t scan;
  uint8_t code;
};

// The codes stay below 32, the space character, so they cannot be mistaken for a printable one.
constexpr ControlKey kControls[] = {
    {0x01, 1},                                                    // Esc
    {0x0E, 2},                                                    // Backspace
    {0x0F, 3},                                                    // Tab
    {0x1C, 4},                                                    // Enter (not keypad Enter)
    {0x1D, 5},  {0x9D, 5},                                        // Ctrl
    {0x38, 6},  {0xB8, 6},                                        // Alt
    {0x2A, 7},  {0x36, 7},                                        // Shift
    {0x3A, 8},                                                    // Caps Lock
    {0x3B, 9},  {0x3C, 10}, {0x3D, 11}, {0x3E, 12}, {0x3F, 13},   // F1 to F5
    {0x40, 14}, {0x41, 15}, {0x42, 16}, {0x43, 17}, {0x44, 18},   // F6 to F10
    {0x57, 19}, {0x58, 20},                                       // F11, F12
    {0x45, 21},                                                   // Num Lock
    {0xD2, 22},                                                   // Insert
    {0xC7, 23},                                                   // Home
    {0xCF, 24},                                                   // End
    {0xCB, 25},                                                   // Left
    {0xCD, 26},                                                   // Right
    {0xC8, 27},                                                   // Up
    {0xD0, 28},                                                   // Down
    {0xC9, 29},                                                   // Page Up
    {0xD1, 30},                                                   // Page Down
    {0xD3, 31},                                                   // Delete
};

// Keys in neither list, such as keypad Enter at 0x9C, keep the 0 that the table starts with.
constexpr Table BuildTable(bool shifted) {
  Table table{};
  for (const PrintableRun& run : kPrintable) {
    const char* text = shifted ? run.shifted : run.normal;
    for (int i = 0; text[i] != '\0'; ++i) table[run.first + i] = static_cast<uint8_t>(text[i]);
  }
  for (const ControlKey& key : kControls) table[key.scan] = key.code;
  return table;
}

constexpr Table kNormal = BuildTable(false);
constexpr Table kShifted = BuildTable(true);

uint8_t* CopyTable(const uint8_t* table) {
  auto* copy = static_cast<uint8_t*>(vok::Alloc(KeyTables::SIZE, nullptr, 0));
  if (copy) std::memcpy(copy, table, KeyTables::SIZE);
  return copy;
}

}  // namespace

KeyTables::~KeyTables() { FreeHost(); }

uint8_t KeyTables::Builtin(uint8_t scan, bool shifted) { return shifted ? kShifted[scan] : kNormal[scan]; }

uint8_t KeyTables::Translate(uint8_t scan, bool shifted) const {
  const uint8_t* host = shifted ? m_hostShifted : m_hostNormal;
  if (m_useHost == 1 && host) return host[scan];
  return Builtin(scan, shifted);
}

// Flips the choice even without host tables: after one such toggle, tables supplied later stay
// unused until the next.
void KeyTables::Toggle() { m_useHost = m_useHost == 0 ? 1 : 0; }

bool KeyTables::SetHost(const uint8_t* normal, const uint8_t* shifted) {
  if (!normal || !shifted) return false;
  uint8_t* normalCopy = CopyTable(normal);
  uint8_t* shiftedCopy = CopyTable(shifted);
  if (!normalCopy || !shiftedCopy) {
    vok::Free(normalCopy);
    vok::Free(shiftedCopy);
    return false;
  }
  // Both copies exist by now, so the old pair goes only when nothing can fail any more, and the
  // two pointers are either both null or both set.
  FreeHost();
  m_hostNormal = normalCopy;
  m_hostShifted = shiftedCopy;
  return true;
}

void KeyTables::FreeHost() {
  vok::Free(m_hostNormal);
  vok::Free(m_hostShifted);
  // Null sends Translate back to the built-in tables and keeps a later call from freeing the same
  // blocks again.
  m_hostNormal = nullptr;
  m_hostShifted = nullptr;
}
