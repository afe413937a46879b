#pragma once
// LevelDesc: one startable level, as levels.xml or an extra level description ("*.map", root
// "AdditionalMap") gives it. Rows are plain values: copying one copies its texts.

#include <cstdint>

#include "core/stringW.h"
#include "core/stringvok.h"

class XmlNode;

struct LevelDesc {
  // The key that campaigns, profiles, videos and the current-level record use.
  CStr name;
  // The level file a game start puts into levFileName.
  CStr file;
  // The caption parts: diz0 heads a group in grouped lists, diz2 is the longer description.
  CStrW diz0;
  CStrW diz1;
  CStrW diz2;
  // The loading screen's picture.
  CStr image;
  // Not 0: never offered as a single level.
  int32_t camp = 0;
  int32_t PlayersNumber = 1;

  // Offered in the single-level list.
  bool IsSingleLevel() const { return camp == 0 && PlayersNumber <= 1; }
  // "diz0 : diz1"
  CStrW FlatCaption() const;
  // "diz0 diz1"
  CStrW NetCaption() const;

  // The row an "Item" or "AdditionalMap" element describes; texts in the configured code page.
  static LevelDesc FromElement(XmlNode* element);
};
