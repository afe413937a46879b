// The player's commands about spells that need the spell models: learning a spell into the
// book (its level open to the player, the spells it builds on known) and marking the units of a troop that the armed spell can act on. A model number
// outside the model table, or one of no spell, ends the command.

#include <algorithm>

#include "Server/gameserver/GMagicModelProperties.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/MagicSupport.h"
#include "Server/player/GPlayer.h"
#include "Server/player/GPlayerModelProperties.h"
#include "Server/units/GTroop.h"
#include "Server/units/GUnit.h"

namespace {

// The client's event sound of a spell learnt.
constexpr uint8_t kSoundLearnSpell = 3;

bool Holds(const std::vector<int32_t>& list, int32_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

const GMagicModelProperties* GPlayer::SpellRecord(int32_t modelNum) {
  const GModelEntry* entry = ModelEntry(modelNum);
  return entry ? dynamic_cast<const GMagicModelProperties*>(entry->Properties) : nullptr;
}

void GPlayer::LearnSpell(int32_t spell) {
  const GMagicModelProperties* record = SpellRecord(spell);
  const std::vector<int32_t>& costs = Rules().SpellCost;
  if (!record || record->Level < 0 || record->Level >= School_Rank) return;
  if (static_cast<std::size_t>(record->Level) >= costs.size()) return;
  // The book asks for the spells a spell builds on before it sends the request; a client that
  // skips them is refused here.
  const auto learnt = [this](int32_t required) { return Holds(Spells, required); };
  if (!std::all_of(record->RequiredMagicNums.begin(), record->RequiredMagicNums.end(), learnt)) return;
  const int32_t cost = costs[static_cast<std::size_t>(record->Level)];
  if (static_cast<float>(cost) > Cur_Exp) {
    if (const GObjContainer* container = GObjContainer::Instance()) container->MessageBox(0, kTextNoExperience, this);
    return;
  }
  if (Holds(Spells, spell)) return;
  Spells.push_back(spell);
  Cur_Exp -= static_cast<float>(cost);
  SendSound(SRV_CMD_EVENT_SOUND, kSoundLearnSpell);
}

// The spell must be in the list it is armed from: 0 the quick bar, 1 the common spells,
// 2 the spell book.
const std::vector<int32_t>* GPlayer::SpellSource(int32_t source) const {
  switch (source) {
    case 0: return &MagicList;
    case 1: return &ModelValues().CommonSpells;
    case 2: return &Spells;
    default: return nullptr;
  }
}

void GPlayer::MarkSpellTargets(int32_t troopId, int32_t spell, int32_t source) {
  GTroop* troop = RT_DYNCAST(magic::FindObject(troopId), GTroop);
  if (!troop) return;
  bool highlight = false;
  if (spell != -1) {
    const std::vector<int32_t>* list = SpellSource(source);
    if (!list || !Holds(*list, spell)) return;
    const GModelEntry* entry = ModelEntry(spell);
    const GMagicModelProperties* record = SpellRecord(spell);
    highlight = entry && record && entry->Class == CStr("GSelectMagic") &&
                record->CanApplyTo(m_Belong, troop->m_Belong, troop->m_ModelNum);
  }
  for (const GTroop::UnitEntry& unit : troop->GetUnits()) {
    if (highlight && !(unit.Unit->m_Flags & GOBJ_DESTROYED)) {
      unit.Unit->m_Flags |= GOBJ_POS_STATE_4;
    } else {
      unit.Unit->m_Flags &= ~static_cast<uint32_t>(GOBJ_POS_STATE_4);
    }
  }
}
