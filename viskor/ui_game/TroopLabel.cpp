/*
 * Draws one troop's label in the grid and turns mouse input on it into selection, targeting or
 * camera following. The owner gives it a troop id, a model picture and a grid cell; each draw and
 * mouse handler then fetches the record by that id and does nothing without one. Between draws the
 * label remembers the last life value and the start of the harm flash, which is how it notices a
 * loss of life. Sizes and picture names come from m_Layout, and the rectangles for drawing are
 * relative to the label's own corner.
 */
#include "viskor/ui_game/TroopLabel.h"

#include <algorithm>
#include <cmath>

#include "Server/net/packets/SimpleNetPacket.h"
#include "Server/units/GTroopModelProperties.h"
#include "core/Kernel.h"
#include "core/Timer.h"
#include "engine/ui/GfxServer.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/ClientMirrors.h"
#include "viskor/ui_game/IconTable.h"
#include "viskor/ui_game/TroopCommands.h"
#include "viskor/ui_game/TroopStateIcons.h"

namespace {

constexpr uint32_t kPlainColour = 0xffffffff;
constexpr int32_t kPickImpulse = 20;
constexpr int32_t kFollowMode = 4;
constexpr int32_t kNoData[2] = {0, 0};
// The life states travel two bits a unit in 32 bits.
constexpr int32_t kStatesInWord = 16;

// num / den in per cent, truncated and clamped to 0..100; 0 of nothing and when it is no number.
int32_t Percent(double num, double den) {
  if (den == 0.0) return 0;
  const double value = num / den * 100.0;
  // NaN has to be caught before the clamp, which would let it through to an integer cast with no
  // defined result.
  if (std::isnan(value)) return 0;
  // Truncation rounds down: 37 of 80 is 46.25 and gives 46.
  return static_cast<int32_t>(std::clamp(value, 0.0, 100.0));
}

// Each limit belongs to the upper band: 50 takes the first colour, 49 the second and 24 the third.
uint32_t LifeColour(int32_t percent) {
  if (percent >= 50) return 0xff00ff00;
  if (percent >= 25) return 0xffffff00;
  return 0xffff0000;
}

uint32_t Now() { return g_Kernel->GetTimer()->GetTime(); }

}  // namespace

// With the default layout the label is 51 wide and 64 high: two bars of 4, a margin of 5 and the
// picture of 51.
TroopLabel::TroopLabel(CVokaris& game, const IconTable* icons) : m_Game(game), m_Icons(icons) {
  Create(CStrW(u"trooplabel"), kLabelStyle, CRect(m_Layout.pictureSize, m_Layout.LabelHeight()), kLabelId);
}

TroopLabel::~TroopLabel() { m_Game.HideGameWnd(this); }

const TroopState* TroopLabel::GetTroop() const { return troop_hud::FindTroop(m_Game, m_TroopId); }

void TroopLabel::SetModel(int32_t modelNum, rend::TexHandle icon) {
  m_ModelNum = modelNum;
  m_Icon = icon;
}

// Counts cells from the bottom right of a 1024 by 768 screen, using the label's current size. With
// the defaults, cell 0 lies at (807, 698); cell 12 is column 1 of row 1, one step of 57 to the
// left and 70 up, at (750, 628).
void TroopLabel::PlaceInGrid(int32_t cell) {
  const float w = m_rect.w, h = m_rect.h, g = m_Layout.gap;
  const auto column = static_cast<float>(cell % m_Layout.columns);
  const auto row = static_cast<float>(cell / m_Layout.columns);
  CRect rect = m_rect;
  rect.x = 1024.0f - m_Layout.rightMargin - w - g - (w + g) * column;
  rect.y = 768.0f - g - h - (h + g) * row;
  SetRect(rect);
}

float TroopLabel::GetGridHeight(int32_t count) const {
  // Adding columns - 1 rounds up to whole rows: 12 labels in 11 columns make 2 rows, so the height
  // is 2 * 70 + 10 = 150. No labels still give 10.
  const int32_t rows = (count + m_Layout.columns - 1) / m_Layout.columns;
  return static_cast<float>(rows) * (m_rect.h + m_Layout.gap) + 10.0f;
}

void TroopLabel::SendOverroll() {
  if (GetTroop()) m_Game.AnnounceOverroll(m_TroopId);
}

TroopLabelBar TroopLabel::LifeBar(const TroopState& troop) {
  const int32_t percent = Percent(troop.lifeValue, troop.maxLife);
  return TroopLabelBar{percent, LifeColour(percent)};
}

TroopLabelBar TroopLabel::SecondBar(const TroopState& troop) const {
  // A negative percentage means that there is no limited time to show, and the bar falls through
  // to experience.
  if (troop.firstUnitPercent >= 0) {
    return TroopLabelBar{std::clamp<int32_t>(troop.firstUnitPercent, 0, 100), m_Layout.chargeColour};
  }
  TroopLabelBar bar{0, m_Layout.experienceColour};
  const GTroopModelProperties* model = troop_hud::TroopModel(troop.modelNum);
  if (!model) return bar;
  const int32_t level = troop.upgradeLevel;
  // A level past the model's list has no threshold to measure from: the bar stays empty.
  if (level < 0 || level >= static_cast<int32_t>(model->UpgradeLevels.size())) return bar;
  // Progress is measured from the threshold of the level already reached, not from zero. If that
  // is 100 and the next is 300, then 150 experience fills 25 per cent. Equal thresholds give an
  // empty bar through Percent's zero check.
  const double reached = level == 0 ? 0.0 : model->UpgradeLevels[static_cast<size_t>(level)];
  bar.percent = Percent(troop.experience - reached, troop.nextUpgradeExperience - reached);
  return bar;
}

// Lays the marks out in two columns, filled row by row. With the defaults, unit 0 gets (34, 16) to
// (39, 21), and unit 3, in the second column and second row, gets (40, 22) to (45, 27).
CRect TroopLabel::LifeMarkRect(int32_t unit) const {
  const float right = m_rect.w - m_Layout.markRightInset + m_Layout.markPitch * static_cast<float>(unit % 2);
  const float top = m_Layout.BandHeight() + m_Layout.markTopInset + m_Layout.markPitch * static_cast<float>(unit / 2);
  return CRect(right - m_Layout.markSize, top, right, top + m_Layout.markSize);
}

rend::TexHandle TroopLabel::Icon(const char* name) const {
  return m_Icons ? m_Icons->GetTexture(CStr(name), 0) : rend::INVALID_HANDLE;
}

void TroopLabel::DrawIcon(const DrawContext& ctx, const CRect& rect, const char* name) const {
  GetGfxServer()->DrawImage(ctx, rect, kPlainColour, Icon(name));
}

void TroopLabel::DrawBar(const DrawContext& ctx, float top, const TroopLabelBar& bar) const {
  const float width = (m_rect.w - 2.0f * m_Layout.barMargin) * static_cast<float>(bar.percent) / 100.0f;
  const float left = m_Layout.barMargin;
  GetGfxServer()->FillRect(ctx, CRect(left, top, left + width, top + m_Layout.barHeight), bar.colour);
}

// m_HarmStart of 0 stands for no flash. Each further loss of life restarts the time, so repeated
// hits keep the flash on; after a single hit at 1000 it shows up to 1199 and ends at 1200.
bool TroopLabel::StepHarmFlash(int32_t life, uint32_t now) {
  if (life < m_LastLife) m_HarmStart = now;
  if (m_HarmStart == 0) return false;
  if (HarmFlashing(now)) return true;
  m_HarmStart = 0;
  return false;
}

// Paints from back to front, so the order of the calls matters: background, town picture, troop
// picture, life marks, rank, bars, and last the harm or unselected picture over the whole label.
uint32_t TroopLabel::Draw(const DrawContext& ctx) {
  const TroopState* record = GetTroop();
  if (!record || !GetGfxServer()) return 1;
  const TroopState& troop = *record;
  const CRect all = m_rect.AtOrigin();
  const float band = m_Layout.BandHeight();
  GfxServer& gfx = *GetGfxServer();
  // Being followed goes before being selected, so a troop that is both shows the followed
  // background.
  const char* back = troop.troopId == m_FollowedTroop ? m_Layout.followed
                     : troop.selected                  ? m_Layout.selected
                                                       : m_Layout.background;
  DrawIcon(ctx, all, back);
  if (troop.upgradePrice >= 0 || troop.unitPrice >= 0) DrawIcon(ctx, all, m_Layout.inTown);
  gfx.DrawImage(ctx, CRect(0.0f, band, all.w, all.h), kPlainColour, m_Icon);
  for (int32_t i = 0; i < troop.maxUnits; ++i) {
    // Unit i uses bits 2i and 2i + 1, so a word ending in binary 1110 gives unit 0 state 2 and
    // unit 1 state 3. Units from 16 on get state 0, because a shift by 32 or more is undefined.
    const int32_t state = i < kStatesInWord ? (troop.unitHealth >> (2 * i)) & 3 : 0;
    DrawIcon(ctx, LifeMarkRect(i), m_Layout.lifeMarks[state]);
  }
  if (troop.experience > 0 || troop.upgradeLevel > 0) {
    // Levels past elite keep the elite picture.
    const int32_t rank = std::clamp<int32_t>(troop.upgradeLevel, TROOP_STATE_RECRUIT, TROOP_STATE_ELITE);
    const float right = all.w - m_Layout.rankRightInset, bottom = all.h - m_Layout.rankBottomInset;
    gfx.DrawImage(ctx, CRect(right - m_Layout.rankSize, bottom - m_Layout.rankSize, right, bottom), kPlainColour,
                  TroopStateIcons[rank]);
  }
  DrawBar(ctx, m_Layout.barMargin, LifeBar(troop));
  DrawBar(ctx, m_Layout.barMargin + m_Layout.barHeight + 1.0f, SecondBar(troop));
  if (StepHarmFlash(troop.lifeValue, Now())) {
    DrawIcon(ctx, all, m_Layout.harm);
  } else if (!troop.selected) {
    DrawIcon(ctx, all, m_Layout.unselected);
  }
  // Stored only after StepHarmFlash has compared it with the new value; stored earlier, no loss
  // would ever be seen.
  m_LastLife = troop.lifeValue;
  return 1;
}

int TroopLabel::OnMouseMove(const CVector2& point, const CVector2& motion) {
  if (!GetTroop()) return 1;
  // While a spell or charge is being aimed, each move over the label names its troop as the target
  // before a click confirms it.
  if (CommandState == CS_SPELL || CommandState == CS_CHARGE) SendOverroll();
  m_Game.GetViewState().hoveredLabelTroop = m_TroopId;
  return Wnd::OnMouseMove(point, motion);
}

int TroopLabel::OnLButton(int pressed, const CVector2&) {
  const TroopState* troop = GetTroop();
  if (!troop || !pressed) return 1;
  if (CommandState == CS_SPELL || CommandState == CS_CHARGE) {
    // The cast state is set before the pick action runs, and the early return keeps the targeting
    // click from also changing the selection.
    CommandState = CommandState == CS_SPELL ? CS_SPELL_CAST : CS_CHARGE_CAST;
    m_Game.OnPickAction(kPickImpulse, 1, kNoData);
    return 1;
  }
  uint8_t command = CNT_CMD_SELECTUNIT;
  // With the modifier held the click toggles this troop by its selected flag; without it the plain
  // select command is sent.
  if (troop_hud::ModifierHeld(m_Game)) command = troop->selected ? CNT_CMD_DESELECT_ONEUNIT : CNT_CMD_ADDSELECTUNIT;
  troop_hud::PostTroopCommand(m_Game, command, m_TroopId, 0);
  return 1;
}

int TroopLabel::OnRButton(int pressed, const CVector2& point) {
  const TroopState* troop = GetTroop();
  if (!troop || !pressed) return 1;
  Wnd::OnLButton(1, point);
  // The camera jumps to the troop only in GS_GAME, while the followed id is set in every mode.
  if (GameMode == GS_GAME) m_Game.LookAtPoint(troop->position);
  m_FollowedTroop = m_TroopId;
  m_Game.OnModeAction(kFollowMode, 1, kNoData);
  return 1;
}
