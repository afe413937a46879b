#pragma once
// PlayerInfo: the always-shown panel of the player's gold, mana, lp and experience, with a
// mana bar under the mana figures, the player's portrait and two buttons that open the spell
// book (command 600100) and the player window (600101) through the client's impulses. It
// only shows the client's copy of the player's values and changes with each resource packet:
// the lp figures turn the alert colour while more lp is in use than the player has, and the
// mana figures blink while the mana drains, at most one change per blink period.

#include <cstdint>

#include "core/stringvok.h"
#include "engine/ui/Wnd.h"

class CVokaris;
class IconTable;
struct ClientPlayerState;

class PlayerInfo final : public Wnd {
 public:
  static constexpr const char* kDialogFile = "data\\if\\dialogs\\PlayerInfo.xml";
  static constexpr uint32_t kAlertColour = 0x90ff0000u;
  static constexpr uint32_t kManaBarColour = 0xff0000ffu;
  static constexpr uint32_t kBlinkPeriodMs = 300;
  static constexpr int32_t kOpenSpellBook = 600100;
  static constexpr int32_t kOpenPlayerWnd = 600101;

  // The game and the icons outlive the panel; the panel joins the game's open windows.
  PlayerInfo(const CStr& dialogFile, CVokaris& game, const IconTable* icons);
  ~PlayerInfo() override;
  PlayerInfo(const PlayerInfo&) = delete;
  PlayerInfo& operator=(const PlayerInfo&) = delete;

  // The window's own update stays in reach beside the one from the player's values.
  using Wnd::Update;
  // The four labels from the player's values; nothing at all when one label is missing.
  void Update(const ClientPlayerState& player);
  // The portrait button shows the second picture of the player model's icon entry.
  void SetPortrait(const CStr& playerModel);
  void DrawBackground(const DrawContext& ctx, uint32_t colour) override;
  int OnCommand(Wnd* sender, int32_t id, int32_t param) override;

  int32_t GetManaPercent() const { return m_ManaPercent; }
  // The label's colour as SetCaptionColor stored it.
  static uint32_t LabelColour(const Wnd& label) { return static_cast<uint32_t>(label.m_color); }
  // The start of the blink clock is one for the process, as the panel is.
  static void ResetBlinkClock();

 private:
  Wnd* Child(const CStr& name) const;
  void SetCaptionColor(Wnd& label, uint32_t colour) const;
  void BlinkMana(Wnd& label, bool draining);

  CVokaris& m_Game;
  const IconTable* m_Icons;
  const CStr m_GoldName{"GoldLbl"};
  const CStr m_ManaName{"ManaLbl"};
  const CStr m_LpName{"LpLbl"};
  const CStr m_XpName{"XpLbl"};
  const CStr m_PortraitName{"Portrait"};
  uint32_t m_NormalColour = 0;
  int32_t m_ManaPercent = 0;
};
