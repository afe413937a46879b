/*
 * Fills a player model's record in two steps. Loading copies the plain values and the perk ids
 * into their fields but sets the spell lists aside as text. Resolving turns that text into model
 * numbers, so it must run after loading, and it trims the bar by the magic_skill that loading has
 * read.
 */
#include "Server/player/GPlayerModelProperties.h"

#include "Server/gameserver/XmlAttributes.h"
#include "Server/param/GAIParam.h"
#include "Server/param/ListText.h"
#include "Server/param/XmlChildren.h"
#include "core/XmlDocument.h"

void GPlayerModelProperties::LoadFromXML(XmlDocument* document, XmlNode* element) {
  ref_ptr<XmlNode> properties = xml_children::FindChild(document, element, "Properties");
  if (!properties || properties->IsNull()) return;
  XmlNode* node = properties.get();
  ReadIntAttr(node, "PlayerID", PlayerID);
  ReadFloatAttr(node, "mana", mana);
  ReadFloatAttr(node, "mpr", mpr);
  ReadFloatAttr(node, "maxmana", maxmana);
  ReadIntAttr(node, "magic_skill", magic_skill);
  ReadIntAttr(node, "quickspell_size", quickspell_size);
  ReadIntAttr(node, "school_rank", school_rank);
  ReadFloatAttr(node, "cur_exp", cur_exp);
  ReadIntAttr(node, "combat_skill", combat_skill);
  ReadIntAttr(node, "lp", lp);
  ReadIntAttr(node, "gold", gold);
  ReadTextAttr(node, "MagicList", m_MagicListText);
  ReadTextAttr(node, "Spells", m_SpellsText);
  ReadTextAttr(node, "CommonSpells", m_CommonSpellsText);
  CStr perks;
  // An empty "Perks" text leaves the list as it was and does not clear it.
  if (ReadTextAttr(node, "Perks", perks) && !perks.empty()) Perks = ParsePerkIds(perks);
}

void GPlayerModelProperties::ResolveModelNames() {
  ParseModelNumList(m_MagicListText, MagicList);
  ParseModelNumList(m_SpellsText, Spells);
  ParseModelNumList(m_CommonSpellsText, CommonSpells);
  // Cast directly, a negative magic_skill would become a huge size and cut nothing; here it counts
  // as 0 and empties the bar. With magic_skill 3 and five resolved spells, the first three stay.
  const std::size_t limit = magic_skill > 0 ? static_cast<std::size_t>(magic_skill) : 0;
  if (MagicList.size() > limit) MagicList.resize(limit);
}

std::vector<int32_t> GPlayerModelProperties::ParsePerkIds(const CStr& text) {
  std::vector<int32_t> ids;
  for (const CStr& piece : GAIParam::SplitTokens(text)) ids.push_back(TextToInt32(piece.c_str()));
  return ids;
}
