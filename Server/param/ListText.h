#pragma once
// Lists of numbers and names written as blank-separated text in data files, saves and
// property texts, and the number readers behind them.
// Every reader clears its list first; separators before the first item or after the last
// one add no item.

#include <cstdint>
#include <vector>

#include "core/stringvok.h"

// The leading decimal integer of the text (blanks and a sign allowed), 0 when there is none.
// The value keeps its low 32 bits, so 4294967295 reads as -1.
int32_t TextToInt32(const char* text);
// The leading decimal number of the text (with a fraction and an exponent), 0 when there is
// none. "nan", "inf", a hexadecimal number (read as its leading 0) and a number beyond the
// float range read as 0: the one rule of every float read from a file.
float TextToFloat(const char* text);
// The same; end (when not null) is set behind the characters read, to text when none were.
float ReadLeadingFloat(const char* text, const char** end);

// Runs of the digits 0-9; any other character, the minus sign too, only separates.
void ParseIntList(const CStr& text, std::vector<int32_t>& list);
CStr FormatIntList(const std::vector<int32_t>& list);
// Words between blanks, each read as TextToInt32 (signed; a word that is no number gives 0).
void ParseWordIntList(const CStr& text, std::vector<int32_t>& list);

// A number starts at a digit, "." or "-" and runs over those characters.
void ParseFloatList(const CStr& text, std::vector<float>& list);
// Each value as "%.3f".
CStr FormatFloatList(const std::vector<float>& list);

// Words between blanks; only the blank separates (a tab belongs to a word).
void ParseNameList(const CStr& text, std::vector<CStr>& names);

// The words as model names; a word that names no model is skipped.
void ParseModelNumList(const CStr& text, std::vector<int32_t>& modelNums);
// The model name of each number, an empty name for a number outside the model table.
CStr FormatModelNumList(const std::vector<int32_t>& modelNums);
