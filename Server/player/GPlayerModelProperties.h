#pragma once
// GPlayerModelProperties: the record of a model whose class is GPlayer, read from the model's
// "Properties" element: the player id, the mage's starting mana and skills, its spells and
// perks, and its gold. The spell lists are kept as names until every model is known, so a
// player model may name spells that the models file lists after it.

#include <cstdint>
#include <vector>

#include "Server/gameserver/GModelProperties.h"
#include "core/stringvok.h"

class GPlayerModelProperties final : public GModelProperties {
 public:
  // Nothing without a "Properties" child; absent attributes keep their values.
  void LoadFromXML(XmlDocument* document, XmlNode* element) override;
  // The spell lists become model numbers (unknown names are left out and logged); the
  // quick-spell bar is cut to magic_skill entries.
  void ResolveModelNames() override;

  // "3;7, 9" gives 3, 7 and 9: pieces between blanks, ";" and ",", each read as a number.
  static std::vector<int32_t> ParsePerkIds(const CStr& text);

  int32_t PlayerID = 1001;
  std::vector<int32_t> Perks;
  float mana = 100.0f;
  float mpr = 5.0f;
  float maxmana = 100.0f;
  int32_t magic_skill = 0;
  int32_t quickspell_size = 0;
  int32_t school_rank = 0;
  int32_t combat_skill = 0;
  int32_t lp = 1;
  std::vector<int32_t> MagicList;
  std::vector<int32_t> Spells;
  std::vector<int32_t> CommonSpells;
  float cur_exp = 0.0f;
  int32_t gold = 0;

 private:
  CStr m_MagicListText;
  CStr m_SpellsText;
  CStr m_CommonSpellsText;
};
