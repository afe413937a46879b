#pragma once
// AINameIndex: names to table indexes for the AI's tables, whose names are unique, so a lookup
// answers what a first-match walk would. Looked up by string_view: a token is found without
// making a string of it.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

struct AINameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

using AINameIndex = std::unordered_map<std::string, uint32_t, AINameHash, std::equal_to<>>;

// The index of the name, 0xffff when it is not there.
inline uint32_t FindName(const AINameIndex& index, const char* name) {
  auto found = index.find(std::string_view(name ? name : ""));
  return found == index.end() ? 0xFFFFu : found->second;
}
