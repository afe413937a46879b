#pragma once
// PlayerWnd: the modal character sheet. It shows the player's name, portrait and experience,
// the four statistics that can be raised with their value, price and a two-line tooltip, the
// perks owned (twelve slots) and the perks that can be bought now (PerkListWnd). Raising a
// statistic or buying a perk is a request to the server; the window shows the result once
// the server's answer has reached the client's copy of the player.
//
// Closing with 500407 hands over to the spell book (the B key and its button).

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Server/param/GPerk.h"
#include "core/stringW.h"
#include "engine/ui/ModalWnd.h"
#include "viskor/ui_game/MessageBoxFunction.h"

class CVokaris;
class GPerkTable;
class IconTable;
class PerkListWnd;
struct ClientPlayerState;

// The player window's perk description box: every command goes on to the player window.
class PerkDizWnd final : public ModalWnd {
 public:
  int OnCommand(Wnd* sender, int32_t id, int32_t param) override { return PassCommandToParent(sender, id, param); }
};

struct PlayerWndLayout {
  CStr raisablePane{"wnd31"};
  CStr fixedPane{"wnd32"};
  CStr rowPane{"wnd3"};
  float descriptionX = 50.0f;
  int32_t rowsPerPage = 5;
  float rowSpacing = 10.0f;
  CRect listRect;
  float buyWidth = 110.0f;
  float margin = 8.0f;
  float pictureSize = 75.0f;
  CStr descriptionDialog{"data\\if\\dialogs\\PerkDiz.xml"};
};

class PlayerWnd final : public ModalWnd {
 public:
  static constexpr const char* kDialogFile = "data\\if\\dialogs\\PlayerWnd.xml";
  static constexpr int32_t kToSpellBook = 500407;
  static constexpr int32_t kClose = 500408;
  static constexpr int32_t kBuyPerk = 500409;
  static constexpr int32_t kDescribePerk = 500410;
  static constexpr int32_t kCloseDescription = 500411;
  static constexpr int32_t kHelp = 500412;
  static constexpr int32_t kExpand = 500801;
  static constexpr int kOwnedSlots = 12;

  // The game's perk table: perks (null: none), the game and the icons outlive the window.
  PlayerWnd(const CStr& dialogFile, CVokaris& game, const IconTable* icons, const GPerkTable* perks);
  ~PlayerWnd() override;
  PlayerWnd(const PlayerWnd&) = delete;
  PlayerWnd& operator=(const PlayerWnd&) = delete;

  void Refresh();
  void UpdatePortrait(const CStr& playerModel);
  // 0 when a window of an item could not be made, else 1.
  int BuildPerkList();
  bool SetStatTooltip(int32_t index, Wnd* label) const;
  // The description of each perk by name, from perk_diz.xml ("Item" elements with "id" and
  // "diz" under "perk_description"); false when the file cannot be read.
  bool LoadPerkDescriptions(const CStr& path);
  void ClearPerkDescriptions() { m_Descriptions.clear(); }

  uint32_t Draw(const DrawContext& ctx) override;
  int OnKey(uint16_t code, uint8_t scanCode, bool pressed) override;
  int OnCommand(Wnd* sender, int32_t id, int32_t param) override;
  int OnInitModal() override;

  PerkListWnd* GetPerkList() const { return m_List; }
  PerkDizWnd* GetDescriptionBox() const { return m_Description.get(); }
  const PlayerWndLayout& GetLayout() const { return m_Layout; }
  // What the figures show; the client's copy of the player by default.
  void SetPlayer(const ClientPlayerState* player, const std::array<int32_t, 4>* costs);
  void SetPlayerName(const CStrW& name) { m_PlayerName = name; }
  // Shows the help box (ShowMessageBox when none is given).
  void SetMessageBox(MessageBoxFunction messageBox) { m_MessageBox = messageBox; }

 private:
  void FillStatistic(int32_t index);
  void RaiseStatistic(int32_t index) const;
  void BuyPerk(const Wnd* sender) const;
  void DescribePerk(const Wnd* sender);
  void PostPerkCommand(uint8_t command, int32_t value) const;
  const GPerk* PerkOf(const Wnd* sender) const;
  int32_t StatValue(int32_t index) const;
  int32_t StatCost(int32_t index) const;
  void CloseAndEmpty(int32_t result);

  std::unique_ptr<PerkDizWnd> m_Description;
  PerkListWnd* m_List = nullptr;
  std::vector<GPerk> m_Owned;
  PlayerWndLayout m_Layout;
  std::map<CStr, CStrW> m_Descriptions;
  CVokaris& m_Game;
  const IconTable* m_Icons;
  const GPerkTable* m_Perks;
  const ClientPlayerState* m_Player;
  const std::array<int32_t, 4>* m_Costs;
  CStrW m_PlayerName;
  MessageBoxFunction m_MessageBox = nullptr;
};
