/*
 * Creates, lays out and blinks the two picture buttons and carries out their clicks. A change of
 * visibility takes one path: the shown flag is set, Attach adds the window to the game's windows
 * or removes it, and the row is laid out again. The flag has to come first, because Layout goes by
 * it. Blinking advances in Draw on real time, and UpdateTownTalk chooses town, picture, tooltip
 * and blinking for label 1.
 */
#include "viskor/ui_game/CommandLabel.h"

#include "engine/ui/GfxServer.h"
#include "engine/ui/WndStation.h"
#include "viskor/client/CVokaris.h"
#include "viskor/ui_game/HudText.h"
#include "viskor/ui_game/IconTable.h"

RT_IMPLEMENT_CLASS(CommandLabel, Wnd, nullptr)

namespace {

constexpr uint32_t kStyle = 0x210;
constexpr int32_t kId = 4096;
constexpr int32_t kTalkImpulse = 47;

struct LabelKind {
  const char* icon;
  const char* tip;
  uint32_t blinkColour;
};
constexpr LabelKind kKinds[2] = {{"OwnTower", "OwnTower", 0xffff0000u}, {"TalkWithTown", "TalkWithNearTown", 0xff00ffffu}};

}  // namespace

// With no game and no row, Attach does nothing, Show skips the layout and a click has no effect.
CommandLabel::CommandLabel() { Create(CStrW(u"CommandLabel"), kStyle, CRect(0, 0, kSize, kSize), kId); }

CommandLabel::CommandLabel(int32_t index, CommandLabelRow* row, CVokaris* game, const IconTable* icons)
    : m_Index(index), m_Row(row), m_Game(game), m_Icons(icons) {
  Create(CStrW(u"CommandLabel"), kStyle, CRect(0, 0, kSize, kSize), kId);
  const LabelKind& kind = kKinds[index == 0 ? 0 : 1];
  m_Icon = icons ? icons->GetTexture(CStr(kind.icon), 0) : rend::INVALID_HANDLE;
  m_BlinkColour = kind.blinkColour;
  SetTip(kind.tip);
}

CommandLabel::CommandLabel(const CommandLabel& other)
    : Wnd(other),
      m_Shown(other.m_Shown),
      m_Index(other.m_Index),
      m_Mode(other.m_Mode),
      m_TownId(other.m_TownId),
      m_Blinking(other.m_Blinking),
      m_BlinkPeriod(other.m_BlinkPeriod),
      m_BlinkColour(other.m_BlinkColour),
      m_LastBlink(other.m_LastBlink),
      m_CurrentColour(other.m_CurrentColour),
      m_Row(other.m_Row),
      m_Game(other.m_Game),
      m_Icons(other.m_Icons) {}

CommandLabel::~CommandLabel() {
  if (m_Game) m_Game->HideGameWnd(this);
}

Object* CommandLabel::Clone() const { return new CommandLabel(*this); }

void CommandLabel::SetTip(const char* key) {
  WndStation* station = GetWndStation();
  // Without a station there is no string table to ask, so the tooltip text stays as it was.
  if (!station) return;
  m_tipText = station->GetString(CStr(key));
}

void CommandLabel::Attach(bool shown) {
  if (!m_Game) return;
  if (shown) {
    m_Game->ShowGameWnd(this);
  } else {
    m_Game->HideGameWnd(this);
  }
}

void CommandLabel::Show(bool show) {
  m_Shown = show;
  Attach(show);
  if (m_Row) m_Row->Layout();
}

void CommandLabel::SetBlink(bool blink) {
  // In last-town mode the request is dropped. Label 0 passes because its mode stays 0, the value
  // of kModeNearTown.
  if (m_Mode == kModeNearTown) m_Blinking = blink;
}

int CommandLabel::OnLButton(int pressed, const CVector2&) {
  if (pressed != 1 || !m_Shown || !m_Game) return 1;
  if (m_Index == 0) m_Game->LookAtPoint(m_Game->GetState().towerLabelPos);
  if (m_Index == 1) {
    hud::PressImpulse(*m_Game, kTalkImpulse);
  }
  return 1;
}

uint32_t CommandLabel::Draw(const DrawContext& ctx) {
  if (m_Blinking) {
    const uint32_t now = hud::RealNowMs();
    // The unsigned difference holds when the clock wraps: from 4294967000 to 504 it is 800, one
    // full period.
    if (now - m_LastBlink >= m_BlinkPeriod) {
      m_CurrentColour = m_CurrentColour == 0 ? m_BlinkColour : 0;
      m_LastBlink = now;
    }
  } else {
    // Back to 0, so the next blinking begins with the blink colour.
    m_CurrentColour = 0;
  }
  if (GfxServer* server = GetGfxServer()) server->DrawImage(ctx, m_rect.AtOrigin(), m_CurrentColour, m_Icon);
  return 1;
}

void CommandLabel::UpdateTownTalk(int32_t last, int32_t near, bool nearFlagged) {
  if (m_Index != 1 || m_DeadPlayerLock) return;
  const bool shown = near != -1 || last != -1;
  if (shown) {
    // The near town wins: last 5 and near 7 give near mode with town 7, last 5 and near -1 give
    // last mode with town 5.
    const int32_t mode = near == -1 ? kModeLastTown : kModeNearTown;
    const int32_t town = near == -1 ? last : near;
    const bool modeChanged = mode != m_Mode;
    const bool townChanged = town != m_TownId;
    m_Mode = mode;
    m_TownId = town;
    if (modeChanged) {
      // The mode is also the second argument of the icon lookup, so the mode constants are tied to
      // the icon table.
      m_Icon = m_Icons ? m_Icons->GetTexture(CStr("TalkWithTown"), mode) : rend::INVALID_HANDLE;
      SetTip(mode == kModeLastTown ? "TalkWithLastTown" : "TalkWithNearTown");
    }
    // Judged only on a change, so a blink ended through SetBlink does not start again each frame
    // while the same town stays near.
    if (modeChanged || townChanged) {
      if (mode == kModeLastTown) m_Blinking = false;
      if (mode == kModeNearTown && nearFlagged) m_Blinking = true;
    }
  }
  if (shown == m_Shown) return;
  m_Shown = shown;
  Attach(shown);
  if (m_Row) m_Row->Layout();
}

CommandLabelRow::CommandLabelRow(CVokaris& game, const IconTable* icons) {
  // The labels only store the row here. Layout needs both of them to exist, so it must not be
  // called from their constructor.
  for (int32_t index : {0, 1}) m_Labels[index] = std::make_unique<CommandLabel>(index, this, &game, icons);
}

void CommandLabelRow::Layout() {
  int32_t shown = 0;
  for (auto& label : m_Labels) {
    if (!label->IsShown()) continue;
    ++shown;
    CRect rect = label->m_rect;
    // The first shown label gets x = 1024 - 300 - 52 = 672, the second 620. With label 0 hidden,
    // label 1 moves to 672.
    rect.x = 1024.0f - CommandLabel::kRightMargin - (CommandLabel::kGap + CommandLabel::kSize) * static_cast<float>(shown);
    rect.y = CommandLabel::kTop;
    label->SetRect(rect);
  }
}
