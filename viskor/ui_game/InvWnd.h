#pragma once
// InvWnd: the modal troop screen. It describes one of the player's troops (picture,
// description, rank and name, attack, damage and armour with their bonus over the unit's
// base, resistances, life, experience, LP and units), shows its weapon or its spells and the
// effects on it, its eight equipped-artifact places and its eight bag places, and offers Buy
// (one more unit), Upgrade, Disband, Next troop, Help and Close. Items are dragged between
// the places (InvSlotWnd); every move becomes one command to the server, and the window shows
// the item lists the server sends back.
//
// Results of a modal run: 1 closed, 2 next troop, 0 closed after a disband (or by the client
// when the troop went). The window keeps the troop's id and reads its record from the
// client's mirrors; it refreshes its children from the record on every draw.

#include <cstdint>
#include <map>

#include "core/CVector.h"
#include "core/stringW.h"
#include "core/stringvok.h"
#include "engine/ui/ModalWnd.h"
#include "viskor/ui_game/MessageBoxFunction.h"

class CVokaris;
class IconTable;
class InvSlotWnd;
struct TroopState;

class InvWnd final : public ModalWnd {
 public:
  static constexpr const char* kDialogFile = "data\\if\\dialogs\\InvWnd.xml";
  static constexpr const char* kDescriptionFile = "data\\if\\diz\\unit_diz.xml";
  static constexpr int32_t kSlotCount = 16;
  static constexpr int32_t kArmSlots = 8;
  static constexpr int32_t kMagicCount = 3;
  static constexpr int32_t kEffectCount = 8;
  enum Command : int32_t {
    CMD_CLOSE = 500300,
    CMD_DISBAND = 500301,
    CMD_BUY = 500302,
    CMD_UPGRADE = 500304,
    CMD_HELP = 500305,
    CMD_NEXT = 500306,
  };
  enum Result : int32_t { RESULT_GONE = 0, RESULT_CLOSED = 1, RESULT_NEXT = 2 };

  // The application and the icon table outlive the window; icons may be null. messageBox
  // asks and shows the help (ShowMessageBox when none is given).
  InvWnd(const CStr& dialogFile, CVokaris& game, const IconTable* icons, MessageBoxFunction messageBox = nullptr);
  ~InvWnd() override;
  InvWnd(const InvWnd&) = delete;
  InvWnd& operator=(const InvWnd&) = delete;

  // The descriptions by model name from the file's "Item" elements ("id", "diz"); false when
  // it cannot be read.
  bool LoadUnitDescriptions(const CStr& path);
  // Prepares the window for the troop; 0 for none, or when a required child or model is
  // missing.
  int ShowTroop(const TroopState* troop);
  // The children from the troop's record; false when a required child is missing.
  bool Refresh();
  // Slot i shows that item (-1: none).
  void SetSlotItem(int32_t slot, int32_t modelNum, int32_t amount);
  InvSlotWnd* GetSlot(int32_t slot) const { return slot >= 0 && slot < kSlotCount ? m_Slots[slot] : nullptr; }
  const TroopState* GetTroop() const;
  int32_t GetTroopId() const { return m_TroopId; }
  // The troop shown is gone: no troop from now on.
  void ForgetTroop() { m_TroopId = -1; }

  uint32_t Draw(const DrawContext& ctx) override;
  int OnMouseMove(const CVector2& point, const CVector2& motion) override;
  int OnLButton(int pressed, const CVector2& point) override;
  int OnKey(uint16_t code, uint8_t scanCode, bool pressed) override;
  int OnCommand(Wnd* sender, int32_t id, int32_t param) override;
  int OnCloseModal() override;

  CStrW m_SavedBuyCaption;
  CStrW m_SavedUpgradeCaption;
  CVector2 m_GrabOffset;
  std::map<CStr, CStrW> m_UnitDescriptions;

 private:
  Wnd* Child(const char* name) const;
  Wnd* Numbered(const char* stem, int32_t index) const;
  rend::TexHandle Icon(const CStr& name, int index) const;
  bool ShowWeaponArea(const TroopState& troop);
  void ShowName(const TroopState& troop);
  void ShowValues(const TroopState& troop);
  void ShowMagic(const TroopState& troop);
  void ShowItems(const TroopState& troop);
  void ShowEffects(const TroopState& troop);
  void RemoveSlot(int32_t slot);
  // What a drop at the point asks of the server; the slot goes home when it asks nothing.
  void Drop(InvSlotWnd& slot, const CVector2& point);
  bool MayEquip(const InvSlotWnd& slot, const TroopState& troop) const;
  void Disband();

  CVokaris& m_Game;
  const IconTable* m_Icons;
  MessageBoxFunction m_MessageBox;
  InvSlotWnd* m_Slots[kSlotCount] = {};
  int32_t m_TroopId = -1;
};
