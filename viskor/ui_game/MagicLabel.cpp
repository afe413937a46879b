/*
 * Shows one spell as an icon with its charge and caption, and lets a click choose it. Fill loads
 * the label, Draw paints it in layers from back to front, and the mouse handlers change the chosen
 * spell and CommandState. The client is told when the label is created and when it goes, so it
 * must outlive the label.
 */
#include "viskor/ui_game/MagicLabel.h"

#include <algorithm>

#include "engine/ui/GfxServer.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/ClientMirrors.h"
#include "viskor/client/EventSound.h"
#include "viskor/ui_game/SpellClient.h"

namespace {

constexpr float kSize = 48.0f;
constexpr float kCaptionInset = 4.0f;
constexpr uint32_t kLabelStyle = WND_VISIBLE | WND_DRAGINSIDE;
constexpr uint32_t kPlain = 0xFFFFFFFFu;

}  // namespace

MagicLabel::MagicLabel(SpellClient& client) : m_client(client) {
  Create(CStrW(u"MagicLabel"), kLabelStyle, CRect(0.0f, 0.0f, kSize, kSize), kId);
  m_client.ShowGameWnd(this, true);
}

MagicLabel::~MagicLabel() { m_client.ShowGameWnd(this, false); }

void MagicLabel::Fill(const MagicLabelInfo& info, int32_t listKind) {
  SetCaption(info.caption);
  m_rect.x = info.x;
  m_rect.y = info.y;
  m_SpellIcon = m_client.Icon(info.iconName);
  m_Model = info.modelNum;
  m_Index = info.index;
  m_ListKind = listKind;
  SetCharge(info.charge);
}

// Draw and OnLButton compare with kFullCharge, so the clamp keeps larger values from missing the
// equality test.
void MagicLabel::SetCharge(int32_t charge) { m_Charge = std::clamp(charge, 0, kFullCharge); }

uint32_t MagicLabel::Draw(const DrawContext& ctx) {
  GfxServer* gfx = GetGfxServer();
  if (!gfx) return 1;
  const CRect whole(ctx.w, ctx.h);
  if (m_Charge == kFullCharge) gfx->DrawImage(ctx, whole, kPlain, m_client.Icon(m_ReadyIcon));
  // Both the model and the list kind must match, so the same number in a list of another kind is
  // not marked.
  if (m_SpellId == m_Model && m_SpellType == m_ListKind) gfx->DrawImage(ctx, whole, kPlain, m_client.Icon(m_SelectionIcon));
  gfx->DrawImage(ctx, whole, kPlain, m_SpellIcon);
  if (m_Charge < kFullCharge) {
    if (g_playerState.manaDraining) {
      gfx->DrawImage(ctx, whole, kPlain, m_client.Icon(m_DrainIcon));
    } else {
      // A charge 25 short of full on a label 48 high covers the top 12.
      const float uncharged = static_cast<float>(kFullCharge - m_Charge) * ctx.h * 0.01f;
      gfx->DrawImage(ctx, CRect(ctx.w, uncharged), kPlain, m_client.Icon(m_ChargeIcon));
    }
  }
  const CStrW caption = CStrW(u"@ffffffff") + m_caption;
  const CVector2 size = gfx->MeasureText(caption, GfxServer::FONT_WND, m_wrap, static_cast<int32_t>(ctx.w), false, false);
  // Measured first so that the caption can end 4 short of the right and bottom edges.
  gfx->DrawText(ctx, CVector2(ctx.w - size.x - kCaptionInset, ctx.h - size.y - kCaptionInset), caption, GfxServer::FONT_WND,
                m_wrap, false, false);
  return 1;
}

int MagicLabel::OnLButton(int pressed, const CVector2&) {
  // A release or a press before full charge changes nothing, yet still returns 1.
  if (!pressed || m_Charge < kFullCharge) return 1;
  m_SpellId = m_Model;
  m_SpellType = m_ListKind;
  CommandState = m_ListKind != 0 ? CS_CHARGE : CS_SPELL;
  m_client.PlayEventSound(ES_SELECT_QUICKSPELL);
  return 1;
}

// A right press cancels only while one of the two spell states is active; the id -1 then clears
// the choice that Draw marks.
int MagicLabel::OnRButton(int pressed, const CVector2&) {
  if (!pressed || (CommandState != CS_SPELL && CommandState != CS_CHARGE)) return 1;
  CommandState = CS_NONE;
  m_SpellId = -1;
  return 1;
}
