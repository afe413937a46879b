#pragma once
// ConsoleText: the console's ring of text lines with word wrapping, and the screen fields
// the ring is laid out for.
//
// The ring is one fixed block of rows * columns characters without terminators; line n
// lives in row n % rows, so writing never allocates and old lines are overwritten in place.
// Line numbers grow without bound. Until the first Resize there are no rows and writing
// does nothing.

#include <array>
#include <cstdint>

class ConsoleText {
 public:
  static constexpr int32_t kRingBytes = 65536;
  static constexpr int32_t kCellWidth = 10;  // pixels: the fixed character pitch
  static constexpr int32_t kCellHeight = 14;
  static constexpr int32_t kTabWidth = 4;
  // The layout of a screen too narrow for one column.
  static constexpr int32_t kFallbackColumns = 38;

  ConsoleText();

  // Screen fields to their start values, then Resize.
  void Init(int32_t width, int32_t height);
  // A new column count keeps the newest lines that fit both layouts and moves the current
  // and view lines to the last row.
  void Resize(int32_t width, int32_t height);
  void Write(const char* text);
  // Spaces over the whole ring; the view does not move.
  void Clear();

  // Moves the view by lines: positive back to older lines (without limit: lines older than
  // the ring read as nothing), negative forward, never past the current line.
  void ScrollView(int32_t lines);

  // The columns characters of line n, or null when the ring no longer (or not yet) holds it.
  const char* Line(int32_t n) const;
  bool IsLaidOut() const { return m_rows > 0; }

  int32_t GetCurrentLine() const { return m_currentLine; }
  int32_t GetViewLine() const { return m_viewLine; }
  int32_t GetColumns() const { return m_columns; }
  int32_t GetRows() const { return m_rows; }
  int32_t GetScreenWidth() const { return m_screenWidth; }
  int32_t GetScreenHeight() const { return m_screenHeight; }
  int32_t GetCellWidth() const { return m_cellWidth; }
  int32_t GetCellHeight() const { return m_cellHeight; }
  float GetSize() const { return m_size; }
  // Clamped to 0.2..1.0 (NaN gives 0.2).
  void SetSize(float size);
  static float ClampSize(float size);
  int32_t GetDrawnHeight() const { return m_drawnHeight; }
  void SetDrawnHeight(int32_t height) { m_drawnHeight = height; }

 private:
  char* Row(int32_t line) { return m_ring.data() + (line % m_rows) * m_columns; }
  const char* Row(int32_t line) const { return m_ring.data() + (line % m_rows) * m_columns; }
  void FillSpaces();
  // One character of the tab-expanded text; wordLength is the length of the word that
  // starts with it (at most columns), 0 for the other characters of a word.
  void Put(char c, int32_t wordLength);
  void StartLine();
  int32_t WordLength(const char* text) const;

  std::array<char, kRingBytes> m_ring;
  int32_t m_currentLine = 0;
  int32_t m_column = 0;  // 0: the next character starts a new line
  int32_t m_viewLine = 0;
  int32_t m_columns = -1;
  int32_t m_rows = 0;
  int32_t m_drawnHeight = 0;
  int32_t m_screenWidth = 0;
  int32_t m_screenHeight = 0;
  int32_t m_cellWidth = kCellWidth;
  int32_t m_cellHeight = kCellHeight;
  float m_size = 0.5f;
  // A carriage return makes the next character restart the same line from an empty row.
  bool m_carriageReturn = false;
};
