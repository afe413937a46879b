/*
 * Shows one troop in a modal dialog and lets the player manage its items. ShowTroop stores the
 * troop's id and sets what depends on its model; Draw then calls Refresh, which looks the troop up
 * again and rewrites prices, values, spells, items and effects from its current state. Dragging is
 * shared with InvSlotWnd through the global DraggedSlot: the slot begins the drag, this window
 * moves it and turns the release into a server command. A command changes no item here; the slots
 * follow once the troop's lists change.
 */
#include "viskor/ui_game/InvWnd.h"

#include "viskor/ui_game/DescriptionFile.h"

#include <cstddef>

#include "Server/net/packets/SimpleNetPacket.h"
#include "Server/sites/GChestModelProperties.h"
#include "Server/units/GTroopModelProperties.h"
#include "Server/units/GUnitModelProperties.h"
#include "engine/ui/DialogFile.h"
#include "engine/ui/ImageWnd.h"
#include "engine/ui/MessageBoxDlg.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/ui_game/InvSlotWnd.h"
#include "viskor/ui_game/TroopCommands.h"
#include "viskor/ui_game/XmlElements.h"

using troop_hud::SetEnabled;
using troop_hud::SetShown;
using troop_hud::SetTip;

namespace {

constexpr uint8_t kScanEscape = 0x01;
constexpr uint8_t kScanTab = 0x0f;
constexpr uint8_t kScanI = 0x17;
constexpr uint8_t kScanSpace = 0x39;
constexpr int32_t kYesNo = MessageBoxDlg::MB_YESNO | MessageBoxDlg::MB_CENTER;
constexpr int32_t kOk = MessageBoxDlg::MB_OK | MessageBoxDlg::MB_CENTER;
constexpr int32_t kLabelFont = 1;
constexpr int32_t kCurrentLook = 0;
constexpr int32_t kOtherLook = 3;
// The fourth equipped place: a troop carries at most four artifacts.
constexpr int32_t kLastArtifactPlace = 3;
// The description file is a modder's: items past this many are not read.
constexpr const char16_t* kBonusColour = u"@ff00ff00";
// Indexed by the rank that ShowName works out, and used as keys for the translated words.
constexpr const char* kRanks[] = {"Recruit", "Regular", "Veteran", "Elite"};

struct EffectState {
  int32_t value;
  const char* key;
};
// Effects that are no model: negative numbers standing in the same list as model numbers. The key
// names both the icon and the translated tip.
constexpr EffectState kEffectStates[] = {{-2, "Poisoned"}, {-3, "Frozen"}, {-4, "Slowed"}};

CStrW Number(int32_t value) {
  CStrW text;
  text.Format(u"%d", value);
  return text;
}

CStrW Ratio(int32_t a, int32_t b) { return Number(a) + CStrW(u"/") + Number(b); }

// The base value and the bonus of the current value over it.
CStrW WithBonus(int32_t base, int32_t current) {
  // Base 10 and current 13 give "10" and then "+3" in the bonus colour; current 8 gives "10" and
  // then "-2", where the minus comes from the number itself.
  const int32_t bonus = current - base;
  if (bonus == 0) return Number(base);
  return Number(base) + CStrW(kBonusColour) + CStrW(bonus > 0 ? u"+" : u"") + Number(bonus);
}

CStrW PricedCaption(const CStrW& caption, int32_t price) {
  // A negative price means that none is shown. Zero is still a price and gives the caption
  // followed by "|0".
  if (price < 0) return caption;
  return caption + CStrW(u"|") + Number(price);
}

bool Inside(const CRect& rect, const CVector2& point) { return rect.Contains(point); }

}  // namespace

InvWnd::InvWnd(const CStr& dialogFile, CVokaris& game, const IconTable* icons, MessageBoxFunction messageBox)
    : m_Game(game), m_Icons(icons), m_MessageBox(messageBox ? messageBox : &ShowMessageBox) {
  // The children come from the dialog file, so it is loaded before any of them is looked up.
  LoadExistingDialog(this, dialogFile);
  if (Wnd* label = Child("WeaponLbl")) label->SetFontChecked(kLabelFont);
  if (Wnd* buy = Child("Buy")) {
    // Refresh builds the priced caption anew each time. It starts from this saved text, because
    // adding to the button's current caption would append one more price on every draw.
    m_SavedBuyCaption = buy->GetCaption();
    buy->m_wrap = 2;
  }
  if (Wnd* upgrade = Child("Upgrade")) {
    m_SavedUpgradeCaption = upgrade->GetCaption();
    upgrade->m_wrap = 2;
  }
}

InvWnd::~InvWnd() = default;

Wnd* InvWnd::Child(const char* name) const { return FindChildByName(CStr(name)); }

Wnd* InvWnd::Numbered(const char* stem, int32_t index) const { return troop_hud::NumberedChild(*this, stem, index); }

rend::TexHandle InvWnd::Icon(const CStr& name, int index) const { return troop_hud::IconOf(m_Icons, name, index); }

// Only the id is kept between calls, and the state is looked up for each use. A troop that is gone
// gives null, which the callers check.
const TroopState* InvWnd::GetTroop() const { return troop_hud::FindTroop(m_Game, m_TroopId); }

bool InvWnd::LoadUnitDescriptions(const CStr& path) {
  // An id that occurs again in the file overwrites the text read before.
  return ReadDescriptionItems(path, "unit_description",
                              [this](const CStr& id, const CStrW& text) { m_UnitDescriptions[id] = text; });
}

int InvWnd::ShowTroop(const TroopState* troop) {
  // Set before the checks below, so a null troop also clears the previous id and Draw then has
  // nothing to show.
  m_TroopId = troop ? troop->troopId : -1;
  if (!troop) return 0;
  const CStr modelName = m_Game.GetGameData().GetModelName(troop->modelNum);
  if (Wnd* text = Child("UnitDiz")) {
    const auto found = m_UnitDescriptions.find(modelName);
    // A model without a description clears the text, or the previous troop's would stay.
    text->SetCaption(found == m_UnitDescriptions.end() ? CStrW() : found->second);
  }
  auto* picture = RT_DYNCAST(Child("Picture"), ImageWnd);
  if (!picture) return 0;
  picture->SetImage(Icon(modelName, 1));
  if (!ShowWeaponArea(*troop)) return 0;
  // Hides the spell pictures that a previous mage may have left. ShowMagic shows them again for a
  // mage but returns at once for other troops, so it would never hide them.
  for (int32_t i = 0; i < kMagicCount; ++i) {
    Wnd* magic = Numbered("Magic", i);
    if (!magic) return 0;
    SetShown(magic, false);
  }
  // Moving on to the next troop needs at least two selected.
  if (Wnd* next = Child("Next")) SetEnabled(next, SelectedTroops.size() >= 2);
  return 1;
}

// Switches between the two layouts of the attack area: a mage gets the row of spell slots, other
// troops the single weapon picture and its frame. False means that a needed child or the unit
// model is missing, and ShowTroop then fails as well.
bool InvWnd::ShowWeaponArea(const TroopState& troop) {
  Wnd* weapon = Child("Weapon");
  Wnd* frame = Child("WeaponSlot");
  Wnd* label = Child("WeaponLbl");
  const GTroopModelProperties* troopModel = troop_hud::TroopModel(troop.modelNum);
  const GUnitModelProperties* unitModel = troopModel ? troop_hud::UnitModel(*troopModel) : nullptr;
  if (!weapon || !frame || !label || !unitModel) return false;
  const bool mage = (unitModel->m_TypeMask & troop_hud::kProfMage) != 0;
  SetShown(weapon, !mage);
  SetShown(frame, !mage);
  for (int32_t i = 0; i < kMagicCount; ++i) {
    Wnd* slot = Numbered("MagicSlot", i);
    if (!slot) return false;
    SetShown(slot, mage);
    if (mage) slot->m_color = i == troop.curMagic ? kCurrentLook : kOtherLook;
  }
  if (mage) {
    label->SetCaption(m_Game.GetString(CStr("AttackMagic")));
    return true;
  }
  const bool ranged = (unitModel->m_TypeMask & troop_hud::kProfRange) != 0;
  if (auto* image = RT_DYNCAST(weapon, ImageWnd)) image->SetImage(Icon(CStr(ranged ? "WeaponFar" : "WeaponNear"), 0));
  label->SetCaption(m_Game.GetString(CStr(ranged ? "AttackFar" : "AttackNear")));
  // A melee weapon has no tip, so the one left by a ranged troop is cleared.
  if (!ranged) {
    SetTip(weapon, CStrW());
  } else if (troop.rangeMagic[0] != -1) {
    SetTip(weapon, troop_hud::RangedAttackTip(m_Game, troop.rangeMagic[0]));
  }
  return true;
}

uint32_t InvWnd::Draw(const DrawContext& ctx) {
  // Without its troop the window draws nothing but still reports success.
  if (!GetTroop()) return 1;
  if (!ModalWnd::Draw(ctx)) return 0;
  // Refresh can delete and create item windows, so it runs after the base class has finished
  // drawing and not during it.
  return Refresh() ? 1 : 0;
}

// Copies the troop's current state into the children. Only the three buttons are required; the
// other parts skip a child that the dialog does not have.
bool InvWnd::Refresh() {
  const TroopState* troop = GetTroop();
  if (!troop) return true;
  Wnd* buy = Child("Buy");
  Wnd* upgrade = Child("Upgrade");
  Wnd* disband = Child("Disband");
  if (!buy || !upgrade || !disband) return false;
  buy->SetCaption(PricedCaption(m_SavedBuyCaption, troop->unitPrice));
  upgrade->SetCaption(PricedCaption(m_SavedUpgradeCaption, troop->upgradePrice));
  SetEnabled(disband, troop->stateFlag);
  ShowName(*troop);
  ShowValues(*troop);
  ShowMagic(*troop);
  ShowItems(*troop);
  ShowEffects(*troop);
  return true;
}

void InvWnd::ShowName(const TroopState& troop) {
  Wnd* name = Child("Name");
  if (!name) return;
  const ClientGameData& data = m_Game.GetGameData();
  CStrW text = data.GetObjDisplayName(troop.troopId);
  // The troop's own name is preferred. An empty one, or the placeholder text for an unknown model,
  // is replaced by the name of its model.
  if (text.empty() || text == CStrW(u"Model Unknown")) text = data.GetModelDisplayNameByNum(troop.modelNum);
  const GTroopModelProperties* model = troop_hud::TroopModel(troop.modelNum);
  // A model with a single upgrade level has no ranks to tell apart, so its name stands alone.
  if (model && model->UpgradeLevels.size() > 1) {
    // No experience is rank 0, "Recruit". With experience, upgrade level 0 gives 1, "Regular", and
    // level 2 gives 3, "Elite". A rank outside 0 to 3 adds no word.
    const int32_t rank = troop.experience == 0 ? 0 : troop.upgradeLevel + 1;
    const CStrW rankText = rank >= 0 && rank < 4 ? m_Game.GetString(CStr(kRanks[rank])) : CStrW();
    if (!rankText.empty()) text = rankText + CStrW(u" ") + text;
  }
  name->SetCaption(text);
}

// Writes the figures, with a bonus beside attack, damage and armor. Without a unit model or its
// level data these three keep their captions while the others are still updated. A troop with no
// units left shows a plain 0 for its life instead of a ratio.
void InvWnd::ShowValues(const TroopState& troop) {
  const GTroopModelProperties* troopModel = troop_hud::TroopModel(troop.modelNum);
  const GUnitModelProperties* unitModel = troopModel ? troop_hud::UnitModel(*troopModel) : nullptr;
  const auto set = [this](const char* child, const CStrW& text) {
    if (Wnd* wnd = Child(child)) wnd->SetCaption(text);
  };
  if (unitModel && !unitModel->m_props.empty()) {
    // The first level is the base, so the bonus shown is everything the troop has above that
    // level.
    const GUnitLevelProperties& base = unitModel->m_props.front();
    // The cast applies to the sum, and the division is then a whole-number one: 10 and 15 give 25
    // / 2 = 12, to be compared with the troop's whole meanDamage.
    const auto damage = static_cast<int32_t>(base.MeleeDamage[0] + base.MeleeDamage[1]) / 2;
    set("Attack", WithBonus(static_cast<int32_t>(base.Attack), troop.attack));
    set("Damage", WithBonus(damage, troop.meanDamage));
    set("Armor", WithBonus(static_cast<int32_t>(base.Armor), troop.armor));
  }
  set("LP", Number(troop.lp));
  set("XP", Ratio(troop.experience, troop.nextUpgradeExperience));
  set("HP", troop.unitCount != 0 ? Ratio(troop.lifeValue, troop.maxLife) : Number(0));
  // The three resistances share one caption, each in its own colour with white slashes between
  // them; fractions are cut off.
  const CVector& r = troop.resist;
  set("Resistance", CStrW(u"@ffff0000") + Number(static_cast<int32_t>(r.x)) + CStrW(u"@ffffffff/@ff00ff00") +
                        Number(static_cast<int32_t>(r.y)) + CStrW(u"@ffffffff/@ff0000ff") +
                        Number(static_cast<int32_t>(r.z)));
  set("Amount", Ratio(troop.unitCount, troop.maxUnits));
}

void InvWnd::ShowMagic(const TroopState& troop) {
  const GTroopModelProperties* troopModel = troop_hud::TroopModel(troop.modelNum);
  const GUnitModelProperties* unitModel = troopModel ? troop_hud::UnitModel(*troopModel) : nullptr;
  // The spell row belongs to mages. Returning here also keeps the rangeMagic of a ranged troop,
  // which ShowWeaponArea uses for the weapon's tip, out of the row.
  if (!unitModel || (unitModel->m_TypeMask & troop_hud::kProfMage) == 0) return;
  const ClientGameData& data = m_Game.GetGameData();
  for (int32_t i = 0; i < kMagicCount; ++i) {
    Wnd* picture = Numbered("Magic", i);
    if (!picture) continue;
    const int32_t magic = troop.rangeMagic[i];
    if (!troop_hud::ShowForModel(picture, magic)) continue;
    const CStr name = data.GetModelName(magic);
    auto* image = RT_DYNCAST(picture, ImageWnd);
    if (image && !name.empty()) image->SetImage(Icon(name, 0));
    const CStrW tip = data.GetModelDisplayName(name);
    if (!tip.empty()) SetTip(picture, tip);
    // Set on each refresh, so the highlight follows when the troop's current spell changes.
    picture->m_color = i == troop.curMagic ? kCurrentLook : kOtherLook;
  }
}

void InvWnd::ShowItems(const TroopState& troop) {
  // The server's goods page holds the bag, its artifacts page the equipped places.
  for (int32_t i = 0; i < kArmSlots; ++i) {
    // Each pass fills one place of both halves: with eight places a half, i = 2 fills equipped
    // place 2 from itemsPage1[2] and bag place 10 from itemsPage0[2].
    SetSlotItem(i, troop.itemsPage1[i], troop.amountsPage1[i]);
    SetSlotItem(i + kArmSlots, troop.itemsPage0[i], troop.amountsPage0[i]);
  }
}

void InvWnd::ShowEffects(const TroopState& troop) {
  const ClientGameData& data = m_Game.GetGameData();
  for (int32_t i = 0; i < kEffectCount; ++i) {
    Wnd* picture = Numbered("Spell", i);
    if (!picture) continue;
    const int32_t effect = troop.spells[i];
    if (!troop_hud::ShowForModel(picture, effect)) continue;
    CStr key;
    CStrW tip;
    // Zero and above is a model number, which gives both the icon's name and the tip.
    if (effect >= 0) {
      key = data.GetModelName(effect);
      tip = data.GetModelDisplayName(key);
    }
    // A negative effect is matched here: -3 gives the key "Frozen". One that is not in the table
    // leaves key and tip empty.
    for (const EffectState& state : kEffectStates) {
      if (state.value != effect) continue;
      key = CStr(state.key);
      tip = m_Game.GetString(key);
    }
    SetTip(picture, tip);
    if (auto* image = RT_DYNCAST(picture, ImageWnd)) image->SetImage(Icon(key, 0));
  }
}

// Takes an item's window away for good. The slot number is not checked here; SetSlotItem has done
// that.
void InvWnd::RemoveSlot(int32_t slot) {
  InvSlotWnd* wnd = m_Slots[slot];
  if (!wnd) return;
  m_Slots[slot] = nullptr;
  // The item in the player's hand is gone, so its drag ends too. Otherwise the number would soon
  // refer to whatever item takes this place next.
  if (DraggedSlot == slot) DraggedSlot = -1;
  // Unlinked before it is deleted, so that the window's child list never holds a dead pointer.
  RemoveChild(wnd);
  delete wnd;
}

// Brings one place in line with the server's lists. It runs for every place on each refresh, so it
// has to be cheap and harmless when nothing has changed.
void InvWnd::SetSlotItem(int32_t slot, int32_t modelNum, int32_t amount) {
  if (slot < 0 || slot >= kSlotCount) return;
  // The number came with the server's packet: one outside the model table is an empty place.
  if (!troop_hud::ModelEntry(modelNum)) modelNum = -1;
  InvSlotWnd* current = m_Slots[slot];
  if (modelNum == -1) {
    RemoveSlot(slot);
    return;
  }
  // The same item keeps its window, and so a drag under way survives the refreshes made while the
  // mouse moves.
  if (current && current->m_ItemModel == modelNum) {
    current->m_Amount = amount;
    // A move the server refused leaves its lists as they were: the item goes back to its place.
    if (DraggedSlot != slot) current->ReturnHome();
    return;
  }
  RemoveSlot(slot);
  const ClientGameData& data = m_Game.GetGameData();
  const CStr name = data.GetModelName(modelNum);
  auto* wnd = new InvSlotWnd;
  // The dialog's "Item" window for this number serves as the template for position, style and id.
  if (Wnd* place = Numbered("Item", slot)) {
    wnd->Wnd::Create(CStrW(), place->m_style | WND_VISIBLE, place->m_rect, place->m_id);
    // The next refresh sends a slot that is not being dragged back to m_Home, and Drop reads it to
    // tell the equipped places from the bag, so it has to be right before the first press.
    wnd->m_Home = place->m_rect.GetOrigin();
  }
  wnd->m_SlotIndex = slot;
  wnd->m_Amount = amount;
  wnd->m_ItemModel = modelNum;
  wnd->SetImage(Icon(name, 0));
  SetTip(wnd, data.GetModelDisplayName(name));
  AddChild(wnd);
  LinkChildFirst(wnd);
  m_Slots[slot] = wnd;
}

int InvWnd::OnMouseMove(const CVector2& point, const CVector2& motion) {
  if (!ModalWnd::OnMouseMove(point, motion)) return 0;
  InvSlotWnd* slot = GetSlot(DraggedSlot);
  if (!slot) return 1;
  CRect rect = slot->m_rect;
  // The slot keeps its distance to the mouse: grabbed 10 to the right of its left edge, it stands
  // at x = 140 when the mouse is at 150.
  rect.x = point.x - m_GrabOffset.x;
  rect.y = point.y - m_GrabOffset.y;
  slot->SetRect(rect);
  return 1;
}

// Completes what InvSlotWnd::OnLButton began. On a press the slot has to be in DraggedSlot
// already, or no grab offset is taken; on a release the drop is decided here.
int InvWnd::OnLButton(int pressed, const CVector2& point) {
  InvSlotWnd* slot = GetSlot(DraggedSlot);
  if (pressed) {
    if (slot) m_GrabOffset = CVector2(point.x - slot->m_rect.x, point.y - slot->m_rect.y);
    return 1;
  }
  if (DraggedSlot == -1) return 1;
  if (slot) Drop(*slot, point);
  // Cleared only after the drop. From now on SetSlotItem may move the slot again, so an item whose
  // place has not changed goes home on the next refresh.
  DraggedSlot = -1;
  return 1;
}

// Checks on the client what can be known before asking the server: the item is an artifact, it can
// be applied to this troop, and there is room.
bool InvWnd::MayEquip(const InvSlotWnd& slot, const TroopState& troop) const {
  const GChestModelProperties* item = troop_hud::ChestModel(slot.m_ItemModel);
  if (!item || item->ResourceType != RT_ARTIFACT) return false;
  if (!item->CanApplyTo(troop.belong, troop.belong, troop.modelNum)) return false;
  // Only the last allowed place is tested, so this tells a full set as long as the artifacts fill
  // the places from 0 upwards.
  return m_Slots[kLastArtifactPlace] == nullptr;
}

// Decides by where the drag began and where it ended. Between the equipped places and the bag the
// item changes sides, outside the window it is dropped, and anything else, such as a release
// within the same area, puts it back. After a command the slot stays where it was let go until a
// refresh settles it.
void InvWnd::Drop(InvSlotWnd& slot, const CVector2& point) {
  const TroopState* troop = GetTroop();
  const Wnd* armArea = Child("ArmSlots");
  const Wnd* bagArea = Child("BagSlots");
  if (!troop || !armArea || !bagArea) {
    slot.ReturnHome();
    return;
  }
  // The children's rectangles and the mouse point count from the window's own corner, so the
  // window's rectangle is moved to the origin to match them.
  const CRect arm = armArea->m_rect, bag = bagArea->m_rect, window = m_rect.AtOrigin();
  const CVector2 home = slot.m_Home;
  const int32_t index = slot.m_SlotIndex;
  const int32_t id = troop->troopId;
  if (Inside(arm, home) && Inside(bag, point)) {
    troop_hud::PostTroopCommand(m_Game, CNT_CMD_INV_DEACTIVATE, id, index);
  } else if (Inside(arm, point) && Inside(bag, home)) {
    if (MayEquip(slot, *troop)) {
      // Bag commands count from the start of the bag: with eight equipped places, place 10 is sent
      // as 10 - 8 = 2, the index it has in itemsPage0. Equipped places are sent unchanged.
      troop_hud::PostTroopCommand(m_Game, CNT_CMD_INV_ACTIVATE, id, index - kArmSlots);
    } else {
      slot.ReturnHome();
    }
  } else if (Inside(arm, home) && !Inside(window, point)) {
    troop_hud::PostTroopCommand(m_Game, CNT_CMD_INV_DROPHAND, id, index);
  } else if (Inside(bag, home) && !Inside(window, point)) {
    troop_hud::PostTroopCommand(m_Game, CNT_CMD_INV_DROP, id, index - kArmSlots);
  } else {
    slot.ReturnHome();
  }
}

int InvWnd::OnKey(uint16_t code, uint8_t scanCode, bool pressed) {
  if (pressed && (scanCode == kScanEscape || scanCode == kScanI)) return CloseModal(RESULT_CLOSED);
  if (pressed && scanCode == kScanTab) return CloseModal(RESULT_NEXT);
  // Space does not end the handling: the key still goes on to the base class, unlike the keys
  // above that close the window.
  if (pressed && scanCode == kScanSpace) troop_hud::FireImpulse(m_Game, troop_hud::kImpulsePause);
  return ModalWnd::OnKey(code, scanCode, pressed);
}

int InvWnd::OnCommand(Wnd*, int32_t, int32_t param) {
  switch (param) {
    case CMD_CLOSE: CloseModal(RESULT_CLOSED); break;
    case CMD_DISBAND: Disband(); break;
    // Buying and upgrading only send a request. The new numbers and prices appear through Refresh
    // once the troop's state has changed.
    case CMD_BUY: troop_hud::PostTroopCommand(m_Game, CNT_CMD_TROOP_BUYUNIT, m_TroopId); break;
    case CMD_UPGRADE: troop_hud::PostTroopCommand(m_Game, CNT_CMD_TROOP_UPGRADE, m_TroopId); break;
    case CMD_HELP: m_MessageBox(CStrW(), m_Game.GetString(CStr("Inventory")), kOk); break;
    case CMD_NEXT: CloseModal(RESULT_NEXT); break;
    default: break;
  }
  return 1;
}

void InvWnd::Disband() {
  // Disbanding cannot be taken back here, so any answer other than 1 leaves the troop alone.
  if (m_MessageBox(CStrW(), m_Game.GetString(CStr("abouttodisband")), kYesNo) != 1) return;
  troop_hud::PostTroopCommand(m_Game, CNT_CMD_TROOP_DISBAND, m_TroopId);
  // Closes with a result of its own, so the caller can tell a disbanded troop from a window that
  // was merely closed.
  CloseModal(RESULT_GONE);
}

int InvWnd::OnCloseModal() {
  // Closing in the middle of a drag sends no command: the item goes home and lets the mouse go.
  // This comes before the reset below, which would lose the slot's number.
  if (InvSlotWnd* slot = GetSlot(DraggedSlot)) slot->ReturnHome();
  DraggedSlot = -1;
  return 1;
}
