/*
 * Lets the user pick one string from a list and keeps the choice in m_selectedIndex and
 * m_selectedText, where the caller reads it after the dialog closes. Create stores the items and
 * flags; OnInitModal later builds the child windows from them, so both must be in place before the
 * dialog runs. OnCommand turns the list's selection into the result.
 */
#include "engine/ui/ListBoxDlg.h"

#include "engine/ui/ButtonWnd.h"
#include "engine/ui/DialogButtons.h"
#include "engine/ui/GfxServer.h"
#include "engine/ui/ScrollWnd.h"
#include "engine/ui/StringsListBoxWnd.h"

namespace {

constexpr uint32_t kDialogStyle = WND_DRAGGABLE | WND_VISIBLE | WND_CENTERX | WND_CENTERY | WND_MODAL | WND_SHADOW;
constexpr int32_t kDialogId = 3;
constexpr uint32_t kTitleStyle = WND_NOBACKGROUND | WND_TRANSPARENT | WND_VISIBLE | WND_CENTERX | WND_CENTERY;
constexpr int32_t kTitleWidth = 500;
constexpr uint32_t kListStyle = WND_NOBACKGROUND | WND_VISIBLE | WND_TAKEFOCUS | WND_TABSTOP;
// Buttons: this much wider than the caption width, this far apart and below the list.
constexpr float kButtonPadding = 20.0f;
constexpr float kButtonGap = 20.0f;

}  // namespace

int ListBoxDlg::Create(const CStrW& caption, const CRect& rect, int32_t flags, const std::vector<CStrW>& items) {
  if (!ModalWnd::Create(caption, kDialogStyle, rect, kDialogId)) return 0;
  m_items = items;
  m_flags = flags;
  return 1;
}

int ListBoxDlg::OnInitModal() {
  // The order matters. The title takes its text from m_caption, which is emptied further down; the
  // buttons need the list's rectangle and the dialog's fitted width; the second fit takes in the
  // buttons; and centring needs the final size.
  AddTitle();
  AddList();
  FitToChildren();
  AddButtons();
  FitToChildren();
  SetCaption(CStrW());
  if (m_flags & LB_CENTER) CentreInParent();
  return 1;
}

void ListBoxDlg::AddTitle() {
  auto* title = new Wnd();
  title->Create(m_caption, kTitleStyle, DialogBox(20.0f, 0.0f, m_rect.w - 40.0f, 30.0f), 0);
  title->FitToCaption(GfxServer::FONT_TITLE, kTitleWidth);
  AddChild(title);
}

// The list is created as a plain window, with its scroll bar added here; every item is
// appended unmeasured and the bar follows each.
void ListBoxDlg::AddList() {
  m_list = new StringsListBoxWnd();
  // The qualified call runs the base class's Create, not the list's own, which is why the scroll
  // bar is built by hand below.
  if (m_list->Wnd::Create(CStrW(), kListStyle, DialogBox(20.0f, 50.0f, m_rect.w - 40.0f, m_rect.h - 100.0f), 0)) {
    auto* bar = new ScrollWnd();
    bar->Create(CRect(), 1);
    m_list->m_vScroll = bar;
    m_list->AddChild(bar);
    m_list->LayoutVScrollBar();
  }
  m_list->m_order = 0;
  AddChild(m_list);
  for (const CStrW& item : m_items) {
    m_list->AddLine(item);
    m_list->UpdateScrollBars();
  }
}

void ListBoxDlg::AddButtons() {
  const CStrW captions[2] = {CStrW(u"^ok^"), CStrW(u"^cancel^")};
  const float width = static_cast<float>(DialogButtonWidth(captions, 2)) + kButtonPadding;
  const float height = DialogButtonHeight();
  const CRect list = m_list->GetRect();
  const float y = list.y + list.h + 20.0f;
  const float x = (m_rect.w - (2.0f * width + kButtonGap)) / 2.0f;
  // With no items there is nothing to confirm, so OK starts disabled and Cancel remains.
  const uint32_t okStyle = m_items.empty() ? uint32_t{WND_DEFAULT | WND_DISABLED} : uint32_t{WND_DEFAULT};
  m_buttons[0] = AddDialogButton(*this, captions[0], okStyle, DialogBox(x, y, width, height), RESULT_OK, 1);
  m_buttons[1] =
      AddDialogButton(*this, captions[1], 0, DialogBox(x + width + kButtonGap, y, width, height), RESULT_CANCEL, 2);
}

void ListBoxDlg::CentreInParent() {
  const Wnd* parent = GetParentWnd();
  if (!parent) return;
  const CRect outer = parent->GetRect();
  // Only the parent's size is used, so the position is relative to the parent: a dialog 400 wide
  // in a parent 1000 wide gets x = 300.
  m_rect.x = (outer.w - m_rect.w) / 2.0f;
  m_rect.y = (outer.h - m_rect.h) / 2.0f;
}

int ListBoxDlg::OnCommand(Wnd*, int32_t id, int32_t) {
  if (id == RESULT_OK && m_list) {
    m_selectedIndex = m_list->GetSelected();
    // OK can arrive with no line selected. The dialog still closes with RESULT_OK, but the text is
    // empty, and the range check keeps the index from reaching outside m_lines.
    const bool valid = m_selectedIndex >= 0 && m_selectedIndex < m_list->GetLineCount();
    m_selectedText = valid ? m_list->m_lines[static_cast<size_t>(m_selectedIndex)].text : CStrW();
    CloseModal(RESULT_OK);
    return m_selectedIndex;
  }
  if (id == RESULT_CANCEL) {
    m_selectedIndex = -1;
    m_selectedText = CStrW();
    CloseModal(RESULT_CANCEL);
  }
  return -1;
}
