/*
 * Turns a spell model and its state into one slot's picture, tooltip and mana cost, and mouse
 * presses into command ids for the parent. SetSpell and SetEmpty fill the fields; Draw compares
 * them with the current player state, so the mana and charge overlays change without another
 * SetSpell. A drag spans two slots through shared statics: the press records the source, and the
 * release over a quick slot reports the drop.
 */
#include "viskor/ui_game/SpellSlotWnd.h"

#include "Server/gameserver/GMagicModelProperties.h"
#include "engine/ui/GfxServer.h"
#include "engine/ui/WndStation.h"
#include "viskor/client/ClientMirrors.h"
#include "viskor/ui_game/SpellBook.h"
#include "viskor/ui_game/SpellClient.h"
#include "viskor/ui_game/SpellTable.h"

SpellSlotWnd* SpellSlotWnd::s_DragSource = nullptr;
bool SpellSlotWnd::s_Dropped = false;
rend::TexHandle SpellSlotWnd::s_Placeholder = -1;

namespace {

constexpr uint32_t kPlain = 0xFFFFFFFFu;
const char16_t kGold[] = u"@fffed11b";
const char16_t kWhite[] = u"@ffffffff";

}  // namespace

CStrW Highlighted(const CStrW& value) { return CStrW(kGold) + value + CStrW(kWhite); }

CStrW UiString(const char* key) {
  const WndStation* station = GetWndStation();
  return station ? station->GetString(CStr(key)) : CStrW();
}

SpellSlotWnd::SpellSlotWnd(const CRect& rect, int32_t id, int32_t mode, int32_t requirement, int32_t index,
                           SpellClient& client)
    : m_Mode(mode), m_Index(index), m_Requirement(requirement), m_client(client) {
  CreateWithImage(rect, -1);
  m_style = (m_style & ~static_cast<uint32_t>(WND_TABSTOP)) | WND_PASSTOPARENT;
  m_id = id;
  // A quick slot starts as learnt but without a spell; HoldsSpell still answers false because
  // m_Model is -1.
  m_State = mode == MODE_QUICK ? kLearnt : kNoSpell;
  SetEmpty();
}

SpellSlotWnd::~SpellSlotWnd() {
  // The pointer is shared between slots, so a slot destroyed in mid-drag must not remain the
  // source.
  if (s_DragSource == this) s_DragSource = nullptr;
  SetTexture(-1);
}

void SpellSlotWnd::SetTexture(rend::TexHandle texture) {
  IRenderer* renderer = UiRenderer();
  if (renderer && m_Texture >= 0) renderer->ReleaseTexture(m_Texture);
  m_Texture = texture;
  if (renderer && m_Texture >= 0) renderer->ReferenceTexture(m_Texture);
}

void SpellSlotWnd::SetTooltip(const CStrW& text) { SetProperty(WND_PROP_TIP, text.c_str()); }

CStrW SpellSlotWnd::ClosedPlaceText() const {
  const CStrW key = UiString(m_Mode == MODE_QUICK ? "MSForQuickSpell" : "MSForSpell");
  return key + CStrW(u" ") + CStrW(kGold) + CStrW(m_Requirement);
}

int SpellSlotWnd::SetSpell(int32_t model, int32_t state) {
  if (model == m_Model && state == m_State) return 1;
  // Stored before the empty cases return, so repeating the same empty request stops at the test
  // above.
  m_Model = model;
  m_State = state;
  if (model == -1 || state < 0) return SetEmpty(), 1;
  const CStr name = spell_table::ModelName(model);
  if (name.empty()) return SetEmpty(), 1;
  SetTexture(m_client.Icon(name));
  CStrW tip = CStrW(kGold) + spell_table::DisplayName(model);
  if (const GMagicModelProperties* magic = spell_table::Magic(model)) {
    m_ManaCost = magic->ManaCost;
    if (m_State == kLearnt && m_Mode == MODE_BOOK) {
      tip += CStrW(u"|") + CStrW(kWhite) + UiString("Mana") + CStrW(u": ") + CStrW(m_ManaCost);
    }
    if (m_State < kLearnt && !magic->RequiredMagicNums.empty()) {
      tip += CStrW(kWhite) + CStrW(u"||") + UiString("RequiredSpells0");
      for (int32_t required : magic->RequiredMagicNums) tip += CStrW(kGold) + CStrW(u"|") + spell_table::DisplayName(required);
    }
  }
  SetTooltip(tip);
  // Undoes the hiding that SetEmpty applies to a quick slot; without it a newly filled place would
  // stay undrawn.
  m_style &= ~static_cast<uint32_t>(WND_NODRAW);
  return 1;
}

int SpellSlotWnd::SetEmpty() {
  int result = 0;
  if (m_Mode == MODE_QUICK) {
    m_style |= WND_NODRAW;
  } else {
    IRenderer* renderer = UiRenderer();
    if (s_Placeholder == -1 && renderer) s_Placeholder = renderer->AddTexture(CStr(kPlaceholderFile), 0);
    if (s_Placeholder >= 0) {
      SetTexture(s_Placeholder);
      result = 1;
    }
  }
  m_ManaCost = -1;
  // With quickSpellSlots at 2, places 0 and 1 invite a spell while place 2 names the skill it
  // needs. A changed count reaches the tooltip only through another SetEmpty.
  const bool fillable = m_Mode == MODE_QUICK && m_Index < g_playerState.quickSpellSlots;
  SetTooltip(fillable ? UiString("FillQS") : ClosedPlaceText());
  return result;
}

uint32_t SpellSlotWnd::Draw(const DrawContext& ctx) {
  GfxServer* gfx = GetGfxServer();
  if (!gfx) return 1;
  const CRect whole(ctx.w, ctx.h);
  gfx->DrawImage(ctx, whole, m_State == kLearnable ? GfxServer::CLR_WNDDISABLE : GfxServer::CLR_DEFAULT, m_Texture);
  const auto* book = dynamic_cast<const SpellBook*>(GetParentWnd());
  if (book && book->GetSelected() == this) gfx->DrawFrame(ctx, whole, GfxServer::CLR_DEFAULT, m_paneFlags, m_paneName, 0);
  if (m_Mode == MODE_QUICK) DrawQuickCharge(*gfx, ctx);
  if (m_Mode == MODE_BOOK && m_State == kLearnt && m_ManaCost > g_playerState.mana) {
    gfx->DrawImage(ctx, whole, kPlain, m_client.Icon(CStr("NoMana")));
  }
  return 1;
}

void SpellSlotWnd::DrawQuickCharge(GfxServer& gfx, const DrawContext& ctx) {
  const MagicLabelInfo* label = m_client.QuickSpellLabel(m_Index);
  if (!label || label->charge >= 100) return;
  if (g_playerState.mpr < 0.0f) {
    gfx.DrawImage(ctx, CRect(ctx.w, ctx.h), kPlain, m_client.Icon(CStr("NoMana")));
    return;
  }
  // Charge 25 gives 75 * 0.01 * ctx.h, three quarters of the height; the overlay shrinks as the
  // charge rises and is gone at 100.
  const float uncharged = static_cast<float>(100 - label->charge) * 0.01f * ctx.h;
  gfx.DrawImage(ctx, CRect(ctx.w, uncharged), kPlain, m_client.Icon(CStr("Charge")));
}

// A learnable book spell can be selected but does not become a drag source. A release on the
// source itself sends the plain id, on another quick slot the drop id: 500521 becomes 500526. Both
// statics are set before the parent is notified, so its handler can read them.
int SpellSlotWnd::OnLButton(int pressed, const CVector2& point) {
  if (pressed && HoldsSpell()) {
    if (m_Mode == MODE_QUICK || m_State == kLearnt) s_DragSource = this;
    if (m_Mode == MODE_BOOK) NotifyParent(m_id);
  } else if (!pressed && m_Mode == MODE_QUICK && s_DragSource) {
    s_Dropped = true;
    NotifyParent(s_DragSource == this ? m_id : m_id + kDropOffset);
  }
  return ImageWnd::OnLButton(pressed, point) != 0;
}

int SpellSlotWnd::OnRButton(int pressed, const CVector2& point) {
  // Only a learnt book spell can be cast this way; id 500503 sends 500535.
  if (pressed && m_Mode == MODE_BOOK && m_Model != -1 && m_State == kLearnt) NotifyParent(m_id + kCastOffset);
  return ImageWnd::OnRButton(pressed, point) != 0;
}
