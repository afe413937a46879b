/*
 * Implements windows that record the calls they receive, so that tests can compare whole sequences
 * of events as text. An entry has the form name.Call(args) and goes into a journal owned by the
 * test, which several windows can share to show the order between them. Most handlers write their
 * entry first and then run the base class, so that whatever the base call triggers in other
 * windows is journalled after it. The journal has to outlive the windows, which keep only a
 * pointer to it.
 */
#include "UiTestApp.h"

#include <cstdio>

namespace ui_test {

// %g drops trailing zeros, so 5.0 is written as "5" and 481.5 as "481.5"; expected entries have to
// be spelled that way.
std::string Point(const CVector2& p) {
  char text[64];
  std::snprintf(text, sizeof(text), "%g,%g", p.x, p.y);
  return text;
}

ProbeWnd::ProbeWnd(Journal* journal, const char* name, const CRect& rect, uint32_t style) : m_journal(journal) {
  m_name = name;
  Create(CStrW(), style, rect, 0);
  // Create treats style 0 as "keep the current style", so the style is set again here. Without
  // this a probe made with style 0 would keep the default style instead of being hidden.
  m_style = style;
}

void ProbeWnd::Note(const std::string& text) {
  // A null journal is allowed and makes the probe silent.
  if (m_journal) m_journal->push_back(std::string(m_name.c_str()) + "." + text);
}

int ProbeWnd::OnMouseEnter() {
  Note("Enter");
  return Wnd::OnMouseEnter();
}

int ProbeWnd::OnMouseLeave() {
  Note("Leave");
  return Wnd::OnMouseLeave();
}

int ProbeWnd::OnMouseMove(const CVector2& point, const CVector2& motion) {
  Note("Move(" + Point(point) + ")");
  return Wnd::OnMouseMove(point, motion);
}

int ProbeWnd::OnLButton(int pressed, const CVector2& point) {
  Note("L" + std::to_string(pressed) + "(" + Point(point) + ")");
  return Wnd::OnLButton(pressed, point);
}

int ProbeWnd::OnRButton(int pressed, const CVector2& point) {
  Note("R" + std::to_string(pressed) + "(" + Point(point) + ")");
  return Wnd::OnRButton(pressed, point);
}

int ProbeWnd::OnMouseWheel(int steps, const CVector2& point) {
  Note("Wheel" + std::to_string(steps) + "(" + Point(point) + ")");
  return Wnd::OnMouseWheel(steps, point);
}

int ProbeWnd::OnKey(uint16_t code, uint8_t scanCode, bool pressed) {
  Note("Key" + std::to_string(code) + (pressed ? "down" : "up"));
  // The base class still runs, since it may pass the key to the parent, but its result is dropped.
  // The answer is 7 for a press of m_takesKey, a value tests can recognise, and 0 for other keys
  // and for releases.
  Wnd::OnKey(code, scanCode, pressed);
  return pressed && code == m_takesKey ? 7 : 0;
}

int ProbeWnd::OnSetFocus() {
  Note("SetFocus");
  return Wnd::OnSetFocus();
}

int ProbeWnd::OnKillFocus() {
  Note("KillFocus");
  return Wnd::OnKillFocus();
}

int ProbeWnd::OnActivate(bool active) {
  Note(active ? "Activate" : "Deactivate");
  return Wnd::OnActivate(active);
}

int ProbeWnd::OnCommand(Wnd* sender, int32_t id, int32_t param) {
  // Reads the sender's name, so the sender has to be a live window. The base class is not called.
  Note("Command(" + std::string(sender->m_name.c_str()) + "," + std::to_string(id) + "," + std::to_string(param) + ")");
  return 1;
}

uint32_t ProbeWnd::Draw(const DrawContext& ctx) {
  // Gives the position, then the corner and the size of the clip rectangle, as in "Draw(180,180
  // clip 180,180 20,20)".
  Note("Draw(" + Point(CVector2(ctx.x, ctx.y)) + " clip " + Point(CVector2(ctx.clip.x, ctx.clip.y)) + " " +
       Point(CVector2(ctx.clip.w, ctx.clip.h)) + ")");
  return Wnd::Draw(ctx);
}

ProbeDialog::ProbeDialog(Journal* journal, const char* name, const CRect& rect) : m_journal(journal) {
  m_name = name;
  Create(CStrW(), WND_VISIBLE | WND_MODAL, rect, 0);
}

int ProbeDialog::OnInitModal() {
  m_journal->push_back(std::string(m_name.c_str()) + ".InitModal");
  // Runs after the entry is written, so what the callback journals comes after InitModal.
  if (m_onInit) m_onInit();
  return 1;
}

int ProbeDialog::OnCloseModal() {
  m_journal->push_back(std::string(m_name.c_str()) + ".CloseModal");
  return m_allowClose;
}

int ProbeDialog::OnLButton(int pressed, const CVector2& point) {
  m_journal->push_back(std::string(m_name.c_str()) + ".L" + std::to_string(pressed) + "(" + Point(point) + ")");
  return ModalWnd::OnLButton(pressed, point);
}

int ProbeDialog::OnKey(uint16_t code, uint8_t scanCode, bool pressed) {
  m_journal->push_back(std::string(m_name.c_str()) + ".Key" + std::to_string(code) + (pressed ? "down" : "up"));
  return ModalWnd::OnKey(code, scanCode, pressed);
}

Journal Filter(const Journal& journal, const std::string& prefix) {
  Journal result;
  for (const std::string& entry : journal) {
    // The search is allowed to match at position 0 only, which makes it a prefix test. An empty
    // prefix matches everything and returns a copy of the journal.
    if (entry.rfind(prefix, 0) == 0) result.push_back(entry);
  }
  return result;
}

}  // namespace ui_test
