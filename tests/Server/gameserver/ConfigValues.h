/*
 * Saves each variable's text before setting the new one and writes the saved texts back when the
 * object goes, so the variables must outlive it.
 */
#pragma once
// Sets configuration variables for the life of the object.

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/CVar.h"

class ConfigValues {
 public:
  ConfigValues(std::initializer_list<std::pair<CVar*, const char*>> values) {
    for (const auto& [variable, text] : values) {
      m_saved.emplace_back(variable, variable->GetText());
      variable->SetValue(text);
    }
  }
  ~ConfigValues() {
    for (auto& [variable, text] : m_saved) variable->SetValue(text.c_str());
  }

 private:
  std::vector<std::pair<CVar*, std::string>> m_saved;
};
