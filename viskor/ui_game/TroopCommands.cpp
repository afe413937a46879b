/*
 * Gives the troop windows free functions that keep no state of their own: some send commands or
 * impulses through CVokaris, some resolve model numbers, and some change a window's style bits or
 * tooltip. The model lookups chain through ModelEntry, from a troop's model number to its troop
 * model, and from that model's UnitModelNum to the unit model. Either step can give null, and
 * UnitModel takes a reference, so the first result has to be tested before the second lookup.
 */
#include "viskor/ui_game/TroopCommands.h"

#include "Server/gameserver/GModelTable.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/net/packets/SimpleNetPacket.h"
#include "Server/sites/GChestModelProperties.h"
#include "Server/units/GTroopModelProperties.h"
#include "Server/units/GUnitModelProperties.h"
#include "engine/ui/Wnd.h"
#include "viskor/client/CVokaris.h"
#include "viskor/ui_game/IconTable.h"

namespace troop_hud {

void PostTroopCommand(const CVokaris& game, uint8_t command, int32_t param1, int32_t param2, int32_t param3) {
  CClientPacket packet;
  packet.hdr.ObjID = -1;
  packet.hdr.Command = command;
  packet.Param1 = param1;
  packet.Param2 = param2;
  packet.Param3 = param3;
  game.PostCommand(packet);
}

void FireImpulse(CVokaris& game, int32_t impulse) {
  game.SetImpulseState(impulse, 1, 0, 0);
  game.ClearImpulse(impulse);
}

bool ModifierHeld(const CVokaris& game) { return game.PollImpulse(kImpulseModifier) != 0; }

const TroopState* FindTroop(CVokaris& game, int32_t troopId) {
  const auto& troops = game.GetMirrors().Troops();
  const auto troop = troops.find(troopId);
  return troop == troops.end() ? nullptr : &troop->second;
}

const GModelEntry* ModelEntry(int32_t modelNum) {
  const GObjContainer* container = GObjContainer::Instance();
  // The range test has to come before the cast below, which would turn -1 into the index
  // 4294967295.
  if (!container || modelNum < 0 || modelNum >= container->m_Models.GetModelCount()) return nullptr;
  return &container->m_Models.GetModel(static_cast<uint32_t>(modelNum));
}

const GTroopModelProperties* TroopModel(int32_t modelNum) {
  const GModelEntry* entry = ModelEntry(modelNum);
  // dynamic_cast gives null for properties of another kind, so a number inside the table that
  // belongs to something other than a troop also answers null.
  return entry ? dynamic_cast<const GTroopModelProperties*>(entry->Properties) : nullptr;
}

const GUnitModelProperties* UnitModel(const GTroopModelProperties& troop) {
  const GModelEntry* entry = ModelEntry(troop.UnitModelNum);
  return entry ? dynamic_cast<const GUnitModelProperties*>(entry->Properties) : nullptr;
}

const GChestModelProperties* ChestModel(int32_t modelNum) {
  const GModelEntry* entry = ModelEntry(modelNum);
  return entry ? dynamic_cast<const GChestModelProperties*>(entry->Properties) : nullptr;
}

void SetShown(Wnd* wnd, bool shown) {
  if (shown) {
    wnd->m_style |= WND_VISIBLE;
  } else {
    wnd->m_style &= ~WND_VISIBLE;
  }
}

void SetEnabled(Wnd* wnd, bool enabled) {
  if (enabled) {
    wnd->m_style &= ~WND_DISABLED;
  } else {
    wnd->m_style |= WND_DISABLED;
  }
}

void SetTip(Wnd* wnd, const CStrW& tip) { wnd->SetProperty(WND_PROP_TIP, tip.c_str()); }

Wnd* NumberedChild(const Wnd& parent, const char* stem, int32_t index) {
  CStr name;
  name.format("%s%d", stem, index);
  return parent.FindChildByName(name);
}

bool ShowForModel(Wnd* picture, int32_t modelNum) {
  const bool shown = modelNum != -1;
  SetShown(picture, shown);
  // Only hiding clears the tooltip. After a true result the caller sets a new one, or the old text
  // stays.
  if (!shown) SetTip(picture, CStrW());
  return shown;
}

rend::TexHandle IconOf(const IconTable* icons, const CStr& name, int index) {
  return icons ? icons->GetTexture(name, index) : rend::INVALID_HANDLE;
}

CStrW RangedAttackTip(const CVokaris& game, int32_t magicModel) {
  const ClientGameData& data = game.GetGameData();
  const CStrW name = data.GetModelDisplayName(data.GetModelName(magicModel));
  // Leaving here keeps a tooltip from ending in a bare separator with no spell behind it.
  if (name.empty()) return CStrW();
  return game.GetString(CStr("AttackFar")) + CStrW(u":|") + name;
}

}  // namespace troop_hud
