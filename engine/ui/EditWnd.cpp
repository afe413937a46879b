/*
 * Implements a text field that keeps its text in the window caption. OnKey edits a copy of the
 * caption through WithoutLast or WithTyped, and stores it and notifies the parent only when the
 * copy differs. Markup characters are stored with an escape before them, so adding and deleting
 * must agree on that pair. Draw measures the caption to place the caret behind it.
 */
#include "engine/ui/EditWnd.h"

#include "core/Kernel.h"
#include "core/Timer.h"
#include "engine/app/Codepage.h"
#include "engine/ui/GfxServer.h"
#include "engine/ui/UiUnits.h"
#include "platform/codepage/CodePage.h"

RT_IMPLEMENT_CLASS(EditWnd, Wnd, nullptr)

namespace {

constexpr uint32_t kEditStyle = WND_VISIBLE | WND_CENTERY | WND_TAKEFOCUS | WND_TABSTOP;
constexpr uint16_t kFirstCharacter = 32;
constexpr char16_t kEscape = u'#';
constexpr uint32_t kBlinkPeriodMs = 1000;
constexpr uint32_t kBlinkOffMs = 500;

// The characters markup text reads as codes; typed, they are escaped with "#".
bool IsMarkup(char16_t c) { return c == u'#' || c == u'$' || c == u'@' || c == u'|'; }

// The wide character of a byte of the configured code page; 0 when the page has none.
char16_t FromCodepage(uint8_t byte) {
  const char source = static_cast<char>(byte);
  char16_t wide = 0;
  bool undefined = false;
  if (plat::MultiByteToWide(GetEngineCodepage(), &source, 1, &wide, 1, &undefined) != 1 || undefined) return 0;
  return wide;
}

CStrW Append(const CStrW& text, char16_t c) {
  const char16_t unit[2] = {c, 0};
  return text + CStrW(unit);
}

}  // namespace

EditWnd::EditWnd() {
  m_style = kEditStyle;
  m_paneName = "wnd3";
  m_paneFlags = 7;
}

EditWnd::EditWnd(const EditWnd& other) : Wnd(other) { m_paneName = other.m_paneName; }

Object* EditWnd::Clone() const { return new EditWnd(*this); }

uint32_t EditWnd::Create(const CStrW& caption, uint32_t style, const CRect& rect, int32_t id) {
  return Wnd::Create(caption, style, rect, id) != 0 ? 1 : 0;
}

// The comparison is strict: at 1500 ms the remainder is 500 and the caret is still hidden; it
// shows for remainders 501 to 999.
bool EditWnd::IsCaretVisible(uint32_t timeMs) { return timeMs % kBlinkPeriodMs > kBlinkOffMs; }

uint32_t EditWnd::Draw(const DrawContext& ctx) {
  Wnd::Draw(ctx);
  GfxServer* server = GetGfxServer();
  if (!m_hasFocus || !server) return 1;
  const CVector2 size = server->MeasureText(m_caption, m_font, 0, TruncateUnits(ctx.w), false, false);
  if (IsCaretVisible(Kernel::Instance()->GetTimer()->m_realTime)) {
    server->DrawText(ctx, CVector2(size.x, 0.0f), CStrW(u"_"), m_font, 0, false, false);
  }
  return 1;
}

CStrW EditWnd::WithoutLast(const CStrW& text) {
  const int length = text.length();
  if (length == 0) return text;
  // "a##" loses its last two units and becomes "a", while "ab" loses only the "b". Removing one
  // unit of a pair would leave a lone escape in front of whatever is typed next.
  const bool escaped = length >= 2 && IsMarkup(text[length - 1]) && text[length - 2] == kEscape;
  return text.substr(0, length - (escaped ? 2 : 1));
}

CStrW EditWnd::WithTyped(const CStrW& text, uint16_t code) const {
  if (HasStyle(EDIT_DIGITS)) {
    // A digit typed with a modifier carries the modifier bits and is refused too.
    if (code < u'0' || code > u'9') return text;
    return Append(text, static_cast<char16_t>(code));
  }
  // Only the low byte names the character. A byte the code page leaves undefined comes back as 0
  // and the key has no effect.
  const char16_t c = FromCodepage(static_cast<uint8_t>(code & 0xFF));
  if (c == 0) return text;
  return Append(IsMarkup(c) ? Append(text, kEscape) : text, c);
}

int EditWnd::OnKey(uint16_t code, uint8_t, bool pressed) {
  if (!pressed) return 1;
  // The low byte picks the action, but WithTyped gets the full code, since a digits-only field
  // must see the modifier bits.
  const uint16_t key = code & 0xFF;
  if (key == KEY_ESCAPE || key == KEY_TAB || key == KEY_ENTER) return 0;
  CStrW text = m_caption;
  if (key == KEY_BACKSPACE) text = WithoutLast(text);
  if (key >= kFirstCharacter) text = WithTyped(text, code);
  // Refused keys and Backspace in an empty field end here: the key is taken, but the parent hears
  // nothing.
  if (text == m_caption) return 1;
  // The caption is stored before the parent is notified, so a handler that reads it finds the new
  // text.
  SetCaption(text);
  NotifyParent(m_id);
  return 1;
}
