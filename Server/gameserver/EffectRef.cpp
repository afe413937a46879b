/*
 * Reads an effect description word by word: NextWord moves a shared position along the text, so
 * name, time and letters must be taken in that order. Only the space character separates words.
 */
#include "Server/gameserver/EffectRef.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Server/gameserver/ServerEngineServices.h"

namespace {

// The next word after the blanks at pos; pos moves past it.
std::string_view NextWord(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && text[pos] == ' ') ++pos;
  const std::size_t start = pos;
  while (pos < text.size() && text[pos] != ' ') ++pos;
  return text.substr(start, pos - start);
}

float ReadTime(std::string_view word) {
  // strtof needs a terminated string, which a view does not promise.
  const std::string text(word);
  char* end = nullptr;
  const float value = std::strtof(text.c_str(), &end);
  if (end == text.c_str() || !std::isfinite(value)) return 0.0f;
  return value;
}

}  // namespace

void EffectRef::Parse(const CStr& text) {
  const std::string_view all(text.c_str());
  std::size_t pos = 0;
  const std::string name(NextWord(all, pos));
  EffectId = engine_services::ModelNumberByName(name.c_str());
  const float time = ReadTime(NextWord(all, pos));
  // A missing time reads as 0 and so replaces the default of 1; a time of -1 keeps it.
  if (time > -0.001f) TimeOut = time;
  const std::string_view letters = NextWord(all, pos);
  if (letters.find('L') != std::string_view::npos) Flags |= FLAG_L;
  if (letters.find('M') != std::string_view::npos) Flags |= FLAG_M;
}
