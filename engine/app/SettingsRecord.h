#pragma once
// SettingsRecord: the five detail settings that move as one unit between their configuration
// variables and the game's options screens. The application remembers one record and writes
// it back into the variables when the program quits, unless the game keeps the live values.

#include <cstdint>

struct SettingsRecord {
  int32_t ssShadows = 0;
  int32_t dsShadows = 0;
  float lsViewDistanceDivider = 0.0f;
  int32_t lsWaterMethod = 0;
  float vidNPatchLevel = 0.0f;

  // Reads the five values from their variables.
  void Load();
  // Writes the five values into their variables (integers "%d", the two floats "%.2f").
  void Save() const;
  // Writes the defaults into the variables: shadows 1 and 1, divider 1.00, water method 1,
  // N-patch level 0.
  static void SaveDefaults();
};
