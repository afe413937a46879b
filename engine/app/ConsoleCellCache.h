#pragma once
// What the console asks of its drawing host over and over while it draws a frame: the wide
// form of each one-byte text and the size of each one-character text in the current font.
// Both are pure for a frame (the code page does not change, nor does the viewport that turns
// the measure into pixels), so one text bracket keeps them: opening a bracket, or another
// current font for the sizes, starts afresh. Outside a bracket nothing is kept.

#include <array>
#include <cstdint>

#include "core/CVector.h"
#include "core/stringW.h"
#include "core/stringvok.h"

class ConsoleCellCache {
 public:
  void Open();
  void Close();

  // Null when the text is not one byte or its conversion is not known yet.
  const CStrW* FindWide(const CStr& text) const;
  void StoreWide(const CStr& text, const CStrW& wide);
  // font: the current font, which the size belongs to. Null when the text is not one
  // character or its size in that font is not known yet.
  const CVector2* FindSize(const CStrW& text, const void* font);
  void StoreSize(const CStrW& text, const void* font, const CVector2& size);

 private:
  // Entries count only when they carry the present generation of their table.
  struct WideEntry {
    uint64_t generation = 0;
    CStrW wide;
  };
  struct SizeEntry {
    uint64_t generation = 0;
    char16_t ch = 0;
    CVector2 size;
  };
  static constexpr size_t kSlots = 256;

  // The sizes of another font are not this font's.
  void FollowFont(const void* font);

  bool m_open = false;
  uint64_t m_wideGeneration = 0;
  uint64_t m_sizeGeneration = 0;
  const void* m_font = nullptr;
  std::array<WideEntry, kSlots> m_wide;
  std::array<SizeEntry, kSlots> m_sizes;
};
