#include "Server/param/ListText.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Server/param/ModelCatalog.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsFloatChar(char c) { return IsDigit(c) || c == '.' || c == '-'; }

// Calls take(run) for every maximal run of characters that belong(c) accepts.
template <class Belongs, class Take>
void ForEachRun(const CStr& text, Belongs belongs, Take take) {
  std::string_view all(text.c_str());
  std::size_t pos = 0;
  while (pos < all.size()) {
    if (!belongs(all[pos])) {
      ++pos;
      continue;
    }
    std::size_t end = pos;
    while (end < all.size() && belongs(all[end])) ++end;
    take(std::string(all.substr(pos, end - pos)));
    pos = end;
  }
}

// Joins the items with one blank, none after the last.
template <class Items, class Format>
CStr Join(const Items& items, Format format) {
  std::string text;
  bool first = true;
  for (const auto& item : items) {
    if (!first) text += ' ';
    first = false;
    text += format(item);
  }
  return CStr(text.c_str());
}

std::string FormatFloat(float value) {
  char scratch[64];
  std::snprintf(scratch, sizeof(scratch), "%.3f", static_cast<double>(value));
  return scratch;
}

}  // namespace

int32_t TextToInt32(const char* text) {
  if (!text) return 0;
  long long value = std::strtoll(text, nullptr, 10);
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(value)));
}

// strtof alone would also read "nan", "inf" and hexadecimal numbers, which no data file means
// as numbers; here they read as 0 (a hexadecimal text as its leading 0). A number beyond the
// float range reads as 0 too, so a text never gives a value that is not finite, nor one that
// turns infinite at the first sum.
float ReadLeadingFloat(const char* text, const char** end) {
  if (end) *end = text;
  if (!text) return 0.0f;
  const char* start = text;
  while (std::isspace(static_cast<unsigned char>(*start))) ++start;
  const char* digits = start;
  if (*digits == '+' || *digits == '-') ++digits;
  if (!IsDigit(*digits) && !(*digits == '.' && IsDigit(digits[1]))) return 0.0f;
  if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    if (end) *end = digits + 1;
    return 0.0f;
  }
  char* stop = nullptr;
  const float value = std::strtof(start, &stop);
  if (end) *end = stop;
  return std::isfinite(value) ? value : 0.0f;
}

float TextToFloat(const char* text) { return ReadLeadingFloat(text, nullptr); }

void ParseIntList(const CStr& text, std::vector<int32_t>& list) {
  list.clear();
  ForEachRun(text, IsDigit, [&](const std::string& run) { list.push_back(TextToInt32(run.c_str())); });
}

CStr FormatIntList(const std::vector<int32_t>& list) {
  return Join(list, [](int32_t value) { return std::to_string(value); });
}

void ParseFloatList(const CStr& text, std::vector<float>& list) {
  list.clear();
  ForEachRun(text, IsFloatChar, [&](const std::string& run) { list.push_back(TextToFloat(run.c_str())); });
}

CStr FormatFloatList(const std::vector<float>& list) { return Join(list, FormatFloat); }

void ParseNameList(const CStr& text, std::vector<CStr>& names) {
  names.clear();
  ForEachRun(
      text, [](char c) { return c != ' '; }, [&](const std::string& word) { names.emplace_back(word.c_str()); });
}

void ParseWordIntList(const CStr& text, std::vector<int32_t>& list) {
  list.clear();
  ForEachRun(
      text, [](char c) { return c != ' '; }, [&](const std::string& word) { list.push_back(TextToInt32(word.c_str())); });
}

void ParseModelNumList(const CStr& text, std::vector<int32_t>& modelNums) {
  modelNums.clear();
  std::vector<CStr> names;
  ParseNameList(text, names);
  for (const CStr& name : names) {
    int32_t modelNum = model_catalog::NumOf(name);
    if (modelNum >= 0) modelNums.push_back(modelNum);
  }
}

CStr FormatModelNumList(const std::vector<int32_t>& modelNums) {
  return Join(modelNums, [](int32_t modelNum) {
    if (!model_catalog::Contains(modelNum)) return std::string();
    return std::string(model_catalog::NameOf(static_cast<uint32_t>(modelNum)).c_str());
  });
}
