#pragma once
// TownWnd: the modal window of a town the player talks to. It shows the town's name, kind,
// level, population, the current and next amounts of its four resources, its relation to the
// player and the player's gold, all read each frame from the client's copies of the server's
// packets; it lists the troops the town offers for hire and the quests it gives. Its only
// effects on the game are the two commands it sends: buy a troop, take a quest.
//
// The player's own town shows the own-town text on the ally background; a town kind the
// window does not know shows the unknown-town text and no level icon.

#include <array>
#include <cstdint>
#include <vector>

#include "core/CRect.h"
#include "core/IRenderer.h"
#include "core/stringW.h"
#include "core/stringvok.h"
#include "engine/ui/ModalWnd.h"
#include "viskor/ui_game/MessageBoxFunction.h"
#include "viskor/ui_game/UnitsListWnd.h"

class CVokaris;
class IconTable;
class QuestListWnd;
class TownMsgBox;
struct TownInfo;

class TownWnd : public ModalWnd {
 public:
  static constexpr const char* kDialogFile = "data\\if\\dialogs\\TownWnd.xml";
  enum Command : int32_t {
    CMD_CLOSE = 500800,
    CMD_EXPAND = 500801,
    CMD_TAKE_QUEST = 500802,
    CMD_BUY = 500804,
    CMD_DETAILS = 500805,
    CMD_HELP = 500806,
  };
  enum Relation : int32_t { REL_ENEMY = 1, REL_NEUTRAL = 2, REL_ALLY = 3, REL_OWN = 4 };
  enum ScanCode : uint8_t { SCAN_T = 20 };
  static constexpr int32_t kKinds = 4;
  static constexpr int32_t kVisibleRows = 3;
  static constexpr float kRowGap = 20.0f;
  static constexpr float kMinRowHeight = 88.0f;
  static constexpr float kBoxGrowth = 150.0f;
  static constexpr uint8_t kBuyTroop = 85;
  static constexpr uint8_t kSubscribeQuest = 87;

  // icons may be null (no pictures); messageBox asks the player (ShowMessageBox when none).
  TownWnd(const CStr& dialogFile, CVokaris& game, const IconTable* icons, MessageBoxFunction messageBox = nullptr);
  ~TownWnd() override;
  TownWnd(const TownWnd&) = delete;
  TownWnd& operator=(const TownWnd&) = delete;

  // modelName names the town's model in the icon table.
  void SetTown(int32_t townId, int32_t kind, const CStrW& name, int32_t levelIndex, const CStr& modelName);
  int OnInitModal() override;
  uint32_t Draw(const DrawContext& ctx) override;
  int OnKey(uint16_t code, uint8_t scanCode, bool pressed) override;
  int OnCommand(Wnd* sender, int32_t id, int32_t param) override;

  // The labels, backgrounds and lock of the shown town as the client holds it now.
  void Refresh();
  // The offers of the shown town; false without its record (then no rows) or when a troop
  // type cannot be offered (the others are).
  bool FillUnitsList();
  // The rows, the offers and an open description box go.
  void ClearUnitsList();
  void FillQuestList();
  void TakeQuest(Wnd* sender);
  void Buy(Wnd* sender);
  void Details(Wnd* sender);

  // The kind's row of the table, -1 for a kind outside it.
  static int32_t KindIndex(int32_t kind);
  // The relation's text key; 0 and other values read as neutral.
  static const char* RelationKey(int32_t relation);

  int32_t GetTownId() const { return m_townId; }
  int32_t GetRelation() const { return m_relation; }
  int32_t GetLevel() const { return m_level; }
  UnitsListWnd* GetUnitsList() const { return m_units; }
  QuestListWnd* GetQuestList() const { return m_quests; }
  const std::vector<TroopOffer>& GetOffers() const { return m_offers; }
  TownMsgBox* GetBox() const;
  rend::TexHandle GetBackground(int32_t relation) const;

 private:
  void SetLabel(const char* name, const CStrW& text);
  void SetImage(const char* name, rend::TexHandle texture);
  bool MakeOffer(int32_t modelNum, TroopOffer& offer) const;
  void CloseBox();
  void SendCommand(uint8_t command, int32_t first, int32_t second, int32_t third) const;
  CStrW Text(const char* key) const;

  CVokaris& m_game;
  const IconTable* m_icons;
  MessageBoxFunction m_messageBox;
  int32_t m_townId = -1;
  int32_t m_kind = 0;
  CStrW m_name;
  CStr m_modelName;
  int32_t m_level = 1;
  int32_t m_relation = REL_NEUTRAL;
  std::array<rend::TexHandle, kKinds> m_levelIcons{};
  // By relation - 1: enemy, neutral, ally.
  std::array<rend::TexHandle, 3> m_backgrounds{};
  UnitsListWnd* m_units = nullptr;   // a child
  QuestListWnd* m_quests = nullptr;  // a child
  CRect m_unitsRect;
  std::vector<TroopOffer> m_offers;
  WndHandle m_box = 0;
};
