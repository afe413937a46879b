#pragma once
// Level files written as text by the tests: keys in sections under the root "Ini".

#include <string>

namespace level_text {

inline std::string Key(const std::string& name, const std::string& value) {
  return "<Key name=\"" + name + "\">" + value + "</Key>";
}

inline std::string Section(const std::string& name, const std::string& keys) {
  return "<Section name=\"" + name + "\">" + keys + "</Section>";
}

inline std::string Ini(const std::string& sections) {
  return "<?xml version=\"1.0\" ?><Ini>" + sections + "</Ini>";
}

}  // namespace level_text
