/*
 * Remembers conversions and sizes in two tables of 256 slots, whose entries count only while their
 * generation matches the table's. Raising a generation therefore empties a table without touching
 * its slots. Lookups and stores work only between Open and Close.
 */
#include "engine/app/ConsoleCellCache.h"

namespace {

bool IsOneByte(const CStr& text) { return text.length() == 1; }
bool IsOneChar(const CStrW& text) { return text.length() == 1; }

}  // namespace

void ConsoleCellCache::Open() {
  m_open = true;
  ++m_wideGeneration;
  ++m_sizeGeneration;
  m_font = nullptr;
}

void ConsoleCellCache::Close() { m_open = false; }

const CStrW* ConsoleCellCache::FindWide(const CStr& text) const {
  if (!m_open || !IsOneByte(text)) return nullptr;
  // The cast keeps bytes from 0x80 up from becoming negative indices where char is signed.
  const WideEntry& entry = m_wide[static_cast<unsigned char>(text[0])];
  return entry.generation == m_wideGeneration ? &entry.wide : nullptr;
}

void ConsoleCellCache::StoreWide(const CStr& text, const CStrW& wide) {
  if (!m_open || !IsOneByte(text)) return;
  WideEntry& entry = m_wide[static_cast<unsigned char>(text[0])];
  entry.generation = m_wideGeneration;
  entry.wide = wide;
}

const CVector2* ConsoleCellCache::FindSize(const CStrW& text, const void* font) {
  if (!m_open || !IsOneChar(text)) return nullptr;
  FollowFont(font);
  const SizeEntry& entry = m_sizes[text[0] % kSlots];
  // Characters 256 apart share a slot: 0x41 and 0x141 both fall in 65, so the character itself is
  // compared too.
  return entry.generation == m_sizeGeneration && entry.ch == text[0] ? &entry.size : nullptr;
}

void ConsoleCellCache::StoreSize(const CStrW& text, const void* font, const CVector2& size) {
  if (!m_open || !IsOneChar(text)) return;
  FollowFont(font);
  SizeEntry& entry = m_sizes[text[0] % kSlots];
  entry = SizeEntry{m_sizeGeneration, text[0], size};
}

// Going from one font to another and back also drops the first font's sizes.
void ConsoleCellCache::FollowFont(const void* font) {
  if (font == m_font) return;
  m_font = font;
  ++m_sizeGeneration;
}
