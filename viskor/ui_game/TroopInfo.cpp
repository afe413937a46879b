/*
 * Drives the troop command panel from the current selection and the client's mirrors. Refresh runs
 * in a fixed order: SelectTroop settles m_TroopId, then UpdateWeapons and UpdateButtons look up
 * that troop's record and set the child windows from it. Only the id is kept between calls, so
 * each user of the record fetches it again through GetTroop and must handle null. Button presses
 * and portrait clicks meet in OnCommand, which fires an impulse, posts a packet, asks the disband
 * question or turns the camera.
 */
#include "viskor/ui_game/TroopInfo.h"

#include "Server/net/packets/SimpleNetPacket.h"
#include "Server/units/GTroopModelProperties.h"
#include "Server/units/GUnitModelProperties.h"
#include "engine/ui/ButtonWnd.h"
#include "engine/ui/DialogFile.h"
#include "engine/ui/ImageWnd.h"
#include "engine/ui/MessageBoxDlg.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/ui_game/TroopCommands.h"

using troop_hud::SetEnabled;
using troop_hud::SetShown;
using troop_hud::SetTip;

namespace {

constexpr int32_t kImpulseMerge = 37;
constexpr int32_t kImpulseInventory = 38;
constexpr int32_t kImpulseAttack = 50;
constexpr int32_t kImpulseStop = 51;
constexpr int32_t kImpulseHold = 52;
constexpr int32_t kImpulseMove = 53;
constexpr int32_t kImpulseAttackMove = 54;
constexpr int32_t kFollowMode = 4;
constexpr int32_t kNoData[2] = {0, 0};
constexpr int32_t kYesNo = MessageBoxDlg::MB_YESNO | MessageBoxDlg::MB_CENTER;
constexpr int32_t kCurrentLook = 0;
constexpr int32_t kOtherLook = 3;

}  // namespace

// The dialog is loaded first because both updates find their children by name. No troop is chosen
// yet (m_TroopId is -1), so the updates put the panel into its empty state before it is shown as a
// game window: pictures hidden, order buttons disabled.
TroopInfo::TroopInfo(const CStr& dialogFile, CVokaris& game, const IconTable* icons, MessageBoxFunction messageBox)
    : m_Game(game), m_Icons(icons), m_MessageBox(messageBox ? messageBox : &ShowMessageBox) {
  LoadExistingDialog(this, dialogFile);
  UpdateWeapons();
  UpdateButtons();
  m_Game.ShowGameWnd(this);
}

TroopInfo::~TroopInfo() { m_Game.HideGameWnd(this); }

Wnd* TroopInfo::Numbered(const CStr& stem, int32_t index) const {
  return troop_hud::NumberedChild(*this, stem.c_str(), index);
}

rend::TexHandle TroopInfo::Icon(const CStr& name, int index) const { return troop_hud::IconOf(m_Icons, name, index); }

const TroopState* TroopInfo::GetTroop() const { return troop_hud::FindTroop(m_Game, m_TroopId); }

void TroopInfo::Refresh() {
  SelectTroop();
  UpdateWeapons();
  UpdateButtons();
}

// Walks the selection once and keeps the strongest troop so far. The id is reset first, so a
// selection without a usable troop leaves -1. With strengths 40, 70 and 70 the third troop is
// chosen; a troop of strength 0 can still be chosen, because 0 is not below the starting best of
// 0.
void TroopInfo::SelectTroop() {
  m_TroopId = -1;
  const ClientMirrors& mirrors = m_Game.GetMirrors();
  int32_t best = 0;
  for (int32_t id : SelectedTroops) {
    // A selected id counts only if it has both a troop label and a record in the mirrors.
    if (mirrors.TroopLabels().count(id) == 0) continue;
    const auto troop = mirrors.Troops().find(id);
    if (troop == mirrors.Troops().end()) continue;
    // Among equal strengths the later troop of the selection wins.
    if (troop->second.strength < best) continue;
    best = troop->second.strength;
    m_TroopId = id;
  }
}

// Looks up every child before changing one, so a dialog that lacks a child is left untouched
// instead of half updated. After that the unit model's profession bits decide between the spell
// buttons with their separators and the single weapon picture.
void TroopInfo::UpdateWeapons() {
  Wnd* portrait = Child(m_Names.portrait);
  Wnd* weapon = Child(m_Names.weapon);
  Wnd* separators[2] = {Numbered(m_Names.separator, 0), Numbered(m_Names.separator, 1)};
  if (!portrait || !weapon || !separators[0] || !separators[1]) return;
  for (int32_t i = 0; i < kSpellCount; ++i) {
    if (!Numbered(m_Names.spell, i)) return;
  }
  const TroopState* troop = GetTroop();
  if (!troop) {
    for (Wnd* wnd : {portrait, weapon, separators[0], separators[1]}) SetShown(wnd, false);
    for (int32_t i = 0; i < kSpellCount; ++i) SetShown(Numbered(m_Names.spell, i), false);
    return;
  }
  if (auto* image = RT_DYNCAST(portrait, ImageWnd)) {
    image->SetImage(Icon(m_Game.GetGameData().GetModelName(troop->modelNum), 1));
  }
  SetShown(portrait, true);
  const GTroopModelProperties* troopModel = troop_hud::TroopModel(troop->modelNum);
  const GUnitModelProperties* unitModel = troopModel ? troop_hud::UnitModel(*troopModel) : nullptr;
  // The portrait needs only the troop's model number and is already set here. Without a unit model
  // the profession is unknown, so the weapon, separators and spell buttons keep their last state.
  if (!unitModel) return;
  // The mage bit is tested before the ranged one, so a unit model with both bits gets the spell
  // buttons.
  const bool mage = (unitModel->m_TypeMask & troop_hud::kProfMage) != 0;
  SetShown(weapon, !mage);
  for (Wnd* separator : separators) SetShown(separator, mage);
  if (mage) {
    ShowSpells(*troop);
    return;
  }
  for (int32_t i = 0; i < kSpellCount; ++i) SetShown(Numbered(m_Names.spell, i), false);
  ShowWeapon(weapon, *troop, unitModel->m_TypeMask);
}

void TroopInfo::ShowSpells(const TroopState& troop) {
  const ClientGameData& data = m_Game.GetGameData();
  for (int32_t i = 0; i < kSpellCount; ++i) {
    Wnd* button = Numbered(m_Names.spell, i);
    const int32_t magic = troop.rangeMagic[i];
    // A slot holding -1 is hidden and skipped, so the slots need not be filled from the front:
    // with spells in slots 0 and 2, only the middle button disappears.
    if (!troop_hud::ShowForModel(button, magic)) continue;
    const CStr name = data.GetModelName(magic);
    if (auto* images = RT_DYNCAST(button, ButtonWnd)) {
      const rend::TexHandle icon = Icon(name, 0);
      images->SetImages(icon, icon, icon);
    }
    const CStrW tip = data.GetModelDisplayName(name);
    if (!tip.empty()) SetTip(button, tip);
    // The button whose index equals curMagic gets one look and the others get the other, so the
    // mark moves once the record's curMagic changes, not at the click itself.
    button->m_color = i == troop.curMagic ? kCurrentLook : kOtherLook;
  }
}

// Sets the picture for near or ranged fighting. A near fighter's tooltip is cleared, since the
// window may still hold the text of a ranged troop shown earlier.
void TroopInfo::ShowWeapon(Wnd* weapon, const TroopState& troop, uint32_t professions) {
  auto* image = RT_DYNCAST(weapon, ImageWnd);
  const bool ranged = (professions & troop_hud::kProfRange) != 0;
  if (image) image->SetImage(Icon(ranged ? m_Names.weaponFar : m_Names.weaponNear, 0));
  if (!ranged) {
    SetTip(weapon, CStrW());
    return;
  }
  // Without a ranged spell the picture keeps the tooltip it had.
  if (troop.rangeMagic[0] != -1) SetTip(weapon, troop_hud::RangedAttackTip(m_Game, troop.rangeMagic[0]));
}

void TroopInfo::SetOrderButton(Wnd* button, const CStr& icon, const CStr& tip) {
  // Without the icon the button keeps its own look and caption.
  auto* images = RT_DYNCAST(button, ButtonWnd);
  const rend::TexHandle normal = Icon(icon, 0);
  if (images && normal != rend::INVALID_HANDLE) images->SetImages(normal, Icon(icon, 1), rend::INVALID_HANDLE);
  // The tooltip is set even when the icon was not found, so it still names the order that the
  // button gives.
  SetTip(button, m_Game.GetString(tip));
}

// Enables each button by its own condition: Disband needs a troop whose stateFlag is set, Move,
// Stop and Attack need just a troop, while Merge and Inventory follow flags that do not depend on
// the shown troop.
void TroopInfo::UpdateButtons() {
  Wnd* disband = Child(m_Names.disband);
  Wnd* merge = Child(m_Names.merge);
  Wnd* inventory = Child(m_Names.inventory);
  Wnd* move = Child(m_Names.move);
  Wnd* stop = Child(m_Names.stop);
  Wnd* attack = Child(m_Names.attack);
  if (!disband || !merge || !inventory || !move || !stop || !attack) return;
  const TroopState* troop = GetTroop();
  SetEnabled(disband, troop && troop->stateFlag);
  SetEnabled(merge, m_MergeAllowed != 0);
  SetEnabled(inventory, m_TroopPanelShown != 0);
  for (Wnd* button : {move, stop, attack}) SetEnabled(button, troop != nullptr);
  // OnCommand reads the same modifier, so the picture and tooltip set here match the order a click
  // fires while the key stays as it is.
  if (troop_hud::ModifierHeld(m_Game)) {
    SetOrderButton(move, m_Names.doAttackMove, m_Names.attackMoveTip);
    SetOrderButton(stop, m_Names.doHold, m_Names.holdTip);
  } else {
    SetOrderButton(move, m_Names.doMove, m_Names.moveTip);
    SetOrderButton(stop, m_Names.doStop, m_Names.stopTip);
  }
}

// Chooses by param, not by id, and returns 1 for unknown values too. The modifier is read at the
// moment of the command, so the last refresh does not decide which order is sent.
int TroopInfo::OnCommand(Wnd*, int32_t, int32_t param) {
  const bool modifier = troop_hud::ModifierHeld(m_Game);
  switch (param) {
    case CMD_STOP: troop_hud::FireImpulse(m_Game, modifier ? kImpulseHold : kImpulseStop); break;
    case CMD_ATTACK: troop_hud::FireImpulse(m_Game, kImpulseAttack); break;
    case CMD_MOVE: troop_hud::FireImpulse(m_Game, modifier ? kImpulseAttackMove : kImpulseMove); break;
    case CMD_DISBAND: Disband(); break;
    case CMD_MERGE: troop_hud::FireImpulse(m_Game, kImpulseMerge); break;
    case CMD_INVENTORY: troop_hud::FireImpulse(m_Game, kImpulseInventory); break;
    case CMD_FIRST_SPELL:
    case CMD_FIRST_SPELL + 1:
    case CMD_FIRST_SPELL + 2:
      // The three spell commands are consecutive, so the subtraction gives the slot: 600208 -
      // 600206 = 2. The record is checked first because the kept id can outlive its troop.
      if (GetTroop()) troop_hud::PostTroopCommand(m_Game, CNT_CMD_TROOP_SELECTSPELL, m_TroopId, param - CMD_FIRST_SPELL);
      break;
    case CMD_LOOK_AT: TurnCameraToTroop(false); break;
    case CMD_FOLLOW: TurnCameraToTroop(true); break;
    default: break;
  }
  return 1;
}

void TroopInfo::Disband() {
  if (m_MessageBox(CStrW(), m_Game.GetString(m_Names.disbandQuestion), kYesNo) != 1) return;
  // The record is looked up after the answer, so a troop that is gone by then gets no disband
  // command.
  if (!GetTroop()) return;
  troop_hud::PostTroopCommand(m_Game, CNT_CMD_TROOP_DISBAND, m_TroopId);
}

// The camera looks at the troop from where it stands; following keeps it on the troop.
void TroopInfo::TurnCameraToTroop(bool follow) {
  const TroopState* troop = GetTroop();
  if (!troop) return;
  // A plain look always moves the camera. A follow request moves it at once only in GS_GAME, but
  // sets the followed troop in the other modes as well.
  if (GameMode == GS_GAME || !follow) m_Game.LookAtPoint(troop->position);
  if (!follow) return;
  // TroopLabel::Draw compares its troop with this id to pick the followed background.
  m_FollowedTroop = m_TroopId;
  m_Game.OnModeAction(kFollowMode, 1, kNoData);
}

bool TroopInfo::PortraitHit(const CVector2& point) const {
  const Wnd* portrait = Child(m_Names.portrait);
  return portrait && portrait->m_rect.Contains(point);
}

// Acts on the press and not on the release, and sends the portrait click through OnCommand like a
// button's command. The base class gets the event in either case.
int TroopInfo::OnLButton(int pressed, const CVector2& point) {
  if (pressed && PortraitHit(point)) OnCommand(Child(m_Names.portrait), CMD_LOOK_AT, CMD_LOOK_AT);
  return Wnd::OnLButton(pressed, point);
}

int TroopInfo::OnRButton(int pressed, const CVector2& point) {
  if (pressed && PortraitHit(point)) OnCommand(Child(m_Names.portrait), CMD_FOLLOW, CMD_FOLLOW);
  return Wnd::OnLButton(pressed, point);
}
