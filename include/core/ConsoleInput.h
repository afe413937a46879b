#pragma once
// ConsoleInput: the console's one-line editor over a history of 32 lines. One history slot
// is the line being edited; a submitted line stays in its slot and editing moves on to the
// next one, so the history is a ring that browsing walks in both directions.

#include <cstdint>

#include "core/stringvok.h"

class ConsoleInput {
 public:
  static constexpr int32_t kHistoryLines = 32;
  static constexpr int32_t kLineSize = 256;
  static constexpr int32_t kMaxLength = kLineSize - 1;

  ConsoleInput();

  const char* GetLine() const { return m_history[m_editSlot]; }
  int32_t GetCursor() const { return m_cursor; }
  int32_t GetLength() const { return m_length; }

  // Inserts at the cursor while the line is shorter than kMaxLength.
  void Type(char c);
  // Inserts as much of text as keeps the line within kMaxLength.
  void Insert(const char* text, int32_t count);
  // The whole line replaced; the cursor is clamped to it.
  void SetLine(const char* text, int32_t cursor);
  void Clear();

  void Backspace();
  void Delete();
  void Left();
  void Right();
  void Home() { m_cursor = 0; }
  void End() { m_cursor = m_length; }
  void WordLeft();
  void WordRight();

  // Recall an older or a newer history line.
  void Older();
  void Newer();

  // Takes the edited line (Enter): it stays in its slot as history and editing moves on to
  // the next slot, emptied.
  CStr Submit();

  // The characters that end a word for word moves and script completion.
  static bool IsWordSeparator(char c);

 private:
  void Recall(int32_t slot);
  static int32_t Next(int32_t slot) { return (slot + 1) % kHistoryLines; }
  static int32_t Previous(int32_t slot) { return (slot + kHistoryLines - 1) % kHistoryLines; }
  bool IsEmpty(int32_t slot) const { return m_history[slot][0] == '\0'; }
  char* Edited() { return m_history[m_editSlot]; }

  char m_history[kHistoryLines][kLineSize];
  int32_t m_cursor = 0;
  int32_t m_length = 0;
  int32_t m_editSlot = 0;
  int32_t m_browseSlot = 0;
};
