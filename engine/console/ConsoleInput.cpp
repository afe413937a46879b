/*
 * Edits one command line and keeps earlier ones in m_history. The line being typed sits in a slot
 * of that same array; Older and Newer move m_browseSlot and copy what they find into the edited
 * slot, so a recalled line can be changed without touching its original. Submit returns the line
 * and moves editing to the next slot.
 */
#include "core/ConsoleInput.h"

#include <algorithm>
#include <cstring>

ConsoleInput::ConsoleInput() { std::memset(m_history, 0, sizeof m_history); }

// strchr would also match its own terminator, so '\0' is ruled out first.
bool ConsoleInput::IsWordSeparator(char c) { return c != '\0' && std::strchr(" ,.()\t|+-=/*", c) != nullptr; }

void ConsoleInput::Type(char c) { Insert(&c, 1); }

void ConsoleInput::Insert(const char* text, int32_t count) {
  count = std::min(count, kMaxLength - m_length);
  if (count <= 0) return;
  char* line = Edited();
  // The extra 1 carries the terminator along with the tail.
  std::memmove(line + m_cursor + count, line + m_cursor, static_cast<std::size_t>(m_length - m_cursor + 1));
  std::memcpy(line + m_cursor, text, static_cast<std::size_t>(count));
  m_cursor += count;
  m_length += count;
}

void ConsoleInput::SetLine(const char* text, int32_t cursor) {
  const auto length = static_cast<int32_t>(std::min<std::size_t>(std::strlen(text), kMaxLength));
  std::memmove(Edited(), text, static_cast<std::size_t>(length));
  Edited()[length] = '\0';
  m_length = length;
  m_cursor = std::clamp(cursor, 0, length);
}

void ConsoleInput::Clear() { SetLine("", 0); }

void ConsoleInput::Backspace() {
  if (m_cursor <= 0 || m_length <= 0) return;
  char* line = Edited();
  std::memmove(line + m_cursor - 1, line + m_cursor, static_cast<std::size_t>(m_length - m_cursor + 1));
  --m_cursor;
  --m_length;
}

void ConsoleInput::Delete() {
  if (m_length <= 0 || m_cursor >= m_length) return;
  char* line = Edited();
  std::memmove(line + m_cursor, line + m_cursor + 1, static_cast<std::size_t>(m_length - m_cursor));
  --m_length;
}

void ConsoleInput::Left() {
  if (m_cursor > 0) --m_cursor;
}

void ConsoleInput::Right() {
  if (m_cursor < m_length) ++m_cursor;
}

// To just after the last separator among the first cursor - 1 characters, so that a
// cursor standing right after a separator moves on to the word before it.
void ConsoleInput::WordLeft() {
  if (m_cursor <= 0) return;
  const char* line = GetLine();
  int32_t i = m_cursor - 1;
  while (i > 0 && !IsWordSeparator(line[i - 1])) --i;
  m_cursor = i;
}

void ConsoleInput::WordRight() {
  if (m_cursor >= m_length) return;
  const char* line = GetLine();
  int32_t i = m_cursor;
  while (i < m_length && !IsWordSeparator(line[i])) ++i;
  // From cursor 0 in "set vol" this gives 4, just past the space.
  m_cursor = i < m_length ? i + 1 : m_length;
}

// Browsing skips empty slots; passing the edited slot wraps to the oldest slot, which is
// recalled even when empty.
void ConsoleInput::Older() {
  int32_t slot = m_browseSlot;
  do {
    slot = Previous(slot);
    if (slot == m_editSlot) {
      slot = Next(m_editSlot);
      break;
    }
  } while (IsEmpty(slot));
  m_browseSlot = slot;
  Recall(slot);
}

void ConsoleInput::Newer() {
  if (m_browseSlot == m_editSlot) return;
  int32_t slot = m_browseSlot;
  do {
    slot = Next(slot);
  } while (slot != m_editSlot && IsEmpty(slot));
  m_browseSlot = slot;
  if (slot == m_editSlot) {
    // Recall wrote over the edited line, so no earlier draft is left to restore.
    m_cursor = 0;
    return;
  }
  Recall(slot);
}

// SetLine clamps kMaxLength to the text's length, which puts the cursor at the end.
void ConsoleInput::Recall(int32_t slot) { SetLine(m_history[slot], kMaxLength); }

CStr ConsoleInput::Submit() {
  // The copy must come before m_editSlot moves on.
  CStr line(GetLine());
  m_editSlot = Next(m_editSlot);
  // The slot may still hold a line from an earlier lap.
  Edited()[0] = '\0';
  m_browseSlot = m_editSlot;
  m_cursor = m_length = 0;
  return line;
}
