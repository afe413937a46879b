/*
 * Copies the player's values into four labels found by name and paints a bar behind the mana
 * figures. Update sets the captions and colours and stores the mana percentage, which
 * DrawBackground later turns into the bar's width. The blink clock is shared by the whole process,
 * while a label's own stored colour tells which blink phase it is in. The two button commands
 * become client impulses and change nothing in the panel.
 */
#include "viskor/ui_game/PlayerInfo.h"

#include <cmath>

#include "engine/ui/ButtonWnd.h"
#include "engine/ui/DialogFile.h"
#include "engine/ui/GfxServer.h"
#include "engine/ui/Skin.h"
#include "viskor/client/CVokaris.h"
#include "viskor/ui_game/HudText.h"
#include "viskor/ui_game/IconTable.h"

namespace {

constexpr int32_t kLabelFont = 1;
constexpr int32_t kImpulseSpellBook = 44;
constexpr int32_t kImpulsePlayerWnd = 42;

// The time of the last blink change; unset until the first update.
bool g_blinkStarted = false;
uint32_t g_lastBlink = 0;

CStrW Pair(int32_t first, int32_t second) {
  CStrW text;
  text.Format(u"%d/%d", first, second);
  return text;
}

// mana / maxmana as a whole percentage, 0 to 100; 0 when the maximum is 0 or the quotient
// is no number.
int32_t ManaPercent(int16_t mana, int16_t maxMana) {
  // The division is done in floating point, so a maximum of 0 gives infinity or NaN, which the
  // next line catches before the cast. Fractions are cut off: 45 of 200 is 22.5 and gives 22.
  const double percent = static_cast<double>(mana) / static_cast<double>(maxMana) * 100.0;
  if (!std::isfinite(percent) || percent < 0.0) return 0;
  return percent > 100.0 ? 100 : static_cast<int32_t>(percent);
}

}  // namespace

PlayerInfo::PlayerInfo(const CStr& dialogFile, CVokaris& game, const IconTable* icons) : m_Game(game), m_Icons(icons) {
  // The dialog must be loaded first, because the labels and the portrait button looked up below
  // are its children.
  LoadExistingDialog(this, dialogFile);
  GfxServer* server = GetGfxServer();
  m_NormalColour = server ? server->GetColor(GfxServer::CLR_DEFAULT) : 0;
  for (const CStr* name : {&m_GoldName, &m_ManaName, &m_LpName, &m_XpName}) {
    if (Wnd* label = Child(*name)) label->SetFontChecked(kLabelFont);
  }
  SetPortrait(CStr());
  m_Game.ShowGameWnd(this);
}

PlayerInfo::~PlayerInfo() { m_Game.HideGameWnd(this); }

void PlayerInfo::ResetBlinkClock() { g_blinkStarted = false; }

// Searches direct children only and returns the first with that name, or null.
Wnd* PlayerInfo::Child(const CStr& name) const {
  for (Wnd* child = GetFirstChildWnd(); child; child = child->GetNextWnd()) {
    if (child->m_name == name) return child;
  }
  return nullptr;
}

void PlayerInfo::Update(const ClientPlayerState& player) {
  Wnd* gold = Child(m_GoldName);
  Wnd* mana = Child(m_ManaName);
  Wnd* lp = Child(m_LpName);
  Wnd* xp = Child(m_XpName);
  if (!gold || !mana || !lp || !xp) return;
  gold->SetCaption(hud::Decimal(player.gold));
  lp->SetCaption(Pair(player.usedLifePoints, player.lifePoints));
  mana->SetCaption(Pair(player.mana, player.maxMana));
  xp->SetCaption(hud::Decimal(player.experience));
  // Using exactly as much lp as the player has is still normal: 10/10 keeps the normal colour,
  // 11/10 alerts.
  SetCaptionColor(*lp, player.usedLifePoints > player.lifePoints ? kAlertColour : m_NormalColour);
  BlinkMana(*mana, player.manaDraining != 0);
  m_ManaPercent = ManaPercent(player.mana, player.maxMana);
}

// The first call only starts the clock, so a drain seen then changes colour no sooner than 300 ms
// later. When the drain stops, the normal colour returns at once, without waiting for the period.
void PlayerInfo::BlinkMana(Wnd& label, bool draining) {
  if (!g_blinkStarted) {
    g_blinkStarted = true;
    g_lastBlink = hud::RealNowMs();
  }
  if (!draining) {
    if (LabelColour(label) != m_NormalColour) SetCaptionColor(label, m_NormalColour);
    return;
  }
  const uint32_t now = hud::RealNowMs();
  // Unsigned subtraction survives the wrap of the millisecond counter: from 0xffffff00 to
  // 0x00000040 it yields 320, which is past the period.
  if (now - g_lastBlink < kBlinkPeriodMs) return;
  SetCaptionColor(label, LabelColour(label) == m_NormalColour ? kAlertColour : m_NormalColour);
  g_lastBlink = now;
}

// Both fields must change together: BlinkMana reads the phase back from m_color, while
// m_captionColor holds the same value as text, such as "@90ff0000".
void PlayerInfo::SetCaptionColor(Wnd& label, uint32_t colour) const {
  label.m_color = static_cast<int32_t>(colour);
  label.m_captionColor.Format(u"@%08x", colour);
}

void PlayerInfo::SetPortrait(const CStr& playerModel) {
  auto* portrait = dynamic_cast<ButtonWnd*>(Child(m_PortraitName));
  if (!portrait) return;
  const rend::TexHandle icon = m_Icons ? m_Icons->GetTexture(playerModel, 1) : rend::INVALID_HANDLE;
  portrait->SetImages(icon, icon, rend::INVALID_HANDLE);
}

void PlayerInfo::DrawBackground(const DrawContext& ctx, uint32_t colour) {
  Wnd::DrawBackground(ctx, colour);
  const Wnd* mana = Child(m_ManaName);
  GfxServer* server = GetGfxServer();
  if (!mana || !server) return;
  float inset = 0.0f;
  const SkinPane* pane = server->FindPane(mana->m_paneName);
  // The frame is chosen by the panel's own variant, though the pane is the label's; a variant out
  // of range falls back to 0.
  const int32_t state = m_paneVariant >= 0 && m_paneVariant < SKIN_VARIANT_COUNT ? m_paneVariant : 0;
  if (pane && pane->frames[state]) inset = static_cast<float>(pane->frames[state]->barWidth);
  const CRect& r = mana->m_rect;
  // A label 104 wide with an inset of 2 leaves 100 to fill, so 45 percent gives a bar 45 wide.
  const float width = (r.w - 2.0f * inset) * static_cast<float>(m_ManaPercent) / 100.0f;
  server->FillRect(ctx, CRect(r.x + inset, r.y + inset, r.x + inset + width, r.y + r.h - inset), kManaBarColour);
}

int PlayerInfo::OnCommand(Wnd*, int32_t, int32_t param) {
  if (param == kOpenSpellBook) hud::PressImpulse(m_Game, kImpulseSpellBook);
  if (param == kOpenPlayerWnd) hud::PressImpulse(m_Game, kImpulsePlayerWnd);
  return 1;
}

