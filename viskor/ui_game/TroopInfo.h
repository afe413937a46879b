#pragma once
// TroopInfo: the troop command panel of the game screen. It stands for the strongest of the
// selected troops: its portrait, its weapon picture or its three spell buttons, and the
// command buttons Move (Attack-move while the order modifier is held), Stop (Hold position),
// Attack, Merge, Disband and Inventory. The buttons fire the key bindings' impulses the keys
// fire, so a button and its key share one path to the server; Disband asks first and the
// spell buttons send their own commands. A click on the portrait turns the camera to the
// troop, a right click makes it follow the troop.
//
// Children are found by name (the table below); a refresh that misses one of its children
// leaves the panel as it was. The panel keeps the troop's id and reads its record from the
// client's mirrors.

#include <cstdint>

#include "core/stringvok.h"
#include "engine/ui/Wnd.h"
#include "viskor/ui_game/MessageBoxFunction.h"

class CVokaris;
class IconTable;
struct TroopState;

struct TroopInfoNames {
  CStr portrait{"Portrait"};
  CStr weapon{"Weapon"};
  CStr spell{"Spell"};
  CStr separator{"Separator"};
  CStr weaponFar{"WeaponFar"};
  CStr weaponNear{"WeaponNear"};
  CStr disband{"Disband"};
  CStr disbandQuestion{"abouttodisband"};
  CStr merge{"Merge"};
  CStr inventory{"Inventory"};
  CStr move{"Move"};
  CStr stop{"Stop"};
  CStr attack{"Attack"};
  CStr doAttackMove{"DoAttackMove"};
  CStr doMove{"DoMove"};
  CStr doStop{"DoStop"};
  CStr doHold{"DoHold"};
  CStr moveTip{"Move"};
  CStr attackMoveTip{"AttackMove"};
  CStr stopTip{"Stop"};
  CStr holdTip{"HoldPos"};
};

class TroopInfo final : public Wnd {
 public:
  static constexpr const char* kDialogFile = "data\\if\\dialogs\\TroopInfo.xml";
  static constexpr int32_t kSpellCount = 3;
  enum Command : int32_t {
    CMD_STOP = 600200,
    CMD_ATTACK = 600201,
    CMD_MOVE = 600202,
    CMD_DISBAND = 600203,
    CMD_MERGE = 600204,
    CMD_INVENTORY = 600205,
    CMD_FIRST_SPELL = 600206,
    CMD_LOOK_AT = 600209,
    CMD_FOLLOW = 600210,
  };

  // The application and the icon table outlive the panel; icons may be null. messageBox asks
  // the disband question (ShowMessageBox when none is given). Registers as a game window.
  TroopInfo(const CStr& dialogFile, CVokaris& game, const IconTable* icons, MessageBoxFunction messageBox = nullptr);
  ~TroopInfo() override;
  TroopInfo(const TroopInfo&) = delete;
  TroopInfo& operator=(const TroopInfo&) = delete;

  // The frame's refresh, after the labels were placed: the troop, its weapons, the buttons.
  void Refresh();
  void SelectTroop();
  void UpdateWeapons();
  void UpdateButtons();
  // The troop shown; null for none.
  const TroopState* GetTroop() const;
  int32_t GetTroopId() const { return m_TroopId; }

  int OnLButton(int pressed, const CVector2& point) override;
  int OnRButton(int pressed, const CVector2& point) override;
  int OnCommand(Wnd* sender, int32_t id, int32_t param) override;

  TroopInfoNames m_Names;

 private:
  Wnd* Child(const CStr& name) const { return FindChildByName(name); }
  Wnd* Numbered(const CStr& stem, int32_t index) const;
  void ShowSpells(const TroopState& troop);
  void ShowWeapon(Wnd* weapon, const TroopState& troop, uint32_t professions);
  void SetOrderButton(Wnd* button, const CStr& icon, const CStr& tip);
  void Disband();
  void TurnCameraToTroop(bool follow);
  bool PortraitHit(const CVector2& point) const;
  rend::TexHandle Icon(const CStr& name, int index) const;

  CVokaris& m_Game;
  const IconTable* m_Icons;
  MessageBoxFunction m_MessageBox;
  int32_t m_TroopId = -1;
};
