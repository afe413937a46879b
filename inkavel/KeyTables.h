#pragma once
// The tables that turn a scan code into the character of a key event: the built-in US layout
// and a pair of tables the host may supply (a second keyboard layout). Not locked: the event
// queue guards it with its own lock.

#include <cstdint>

class KeyTables {
 public:
  static constexpr int SIZE = 256;

  KeyTables() = default;
  ~KeyTables();
  KeyTables(const KeyTables&) = delete;
  KeyTables& operator=(const KeyTables&) = delete;

  // The host's table of that kind while host tables are chosen and exist, else the built-in.
  uint8_t Translate(uint8_t scan, bool shifted) const;
  // Switches between the host tables (chosen at first) and the built-in ones.
  void Toggle();
  // Keeps copies of both tables. False, with nothing changed, when either is null or the
  // copies cannot be allocated.
  bool SetHost(const uint8_t* normal, const uint8_t* shifted);

  static uint8_t Builtin(uint8_t scan, bool shifted);

 private:
  void FreeHost();

  uint8_t* m_hostNormal = nullptr;
  uint8_t* m_hostShifted = nullptr;
  int32_t m_useHost = 1;
};
