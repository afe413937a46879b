/*
 * Builds message dialogs in two stages: Create makes the window and stores the text, button flags
 * and positive result, and the label and buttons are added when OnInitModal calls LayoutMessage. A
 * click comes back to OnCommand, which turns the button's id into the modal result or an
 * application event. The image variant loads sound and picture in Create, hands the picture window
 * to the same layout and starts the sound after it. ShowMessageBox does the whole round and blocks
 * until the dialog has ended.
 */
#include "engine/ui/MessageBoxDlg.h"

#include <algorithm>

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/app/vokApplication.h"
#include "engine/ui/ButtonWnd.h"
#include "engine/ui/DialogButtons.h"
#include "engine/ui/GfxServer.h"
#include "engine/ui/ImageWnd.h"
#include "engine/ui/UiUnits.h"
#include "engine/ui/WndStation.h"
#include "platform/sound/CVOKSoundManager.h"

namespace {

constexpr uint32_t kDialogStyle = WND_DRAGGABLE | WND_VISIBLE | WND_CENTERX | WND_CENTERY | WND_MODAL | WND_SHADOW;
constexpr int32_t kDialogId = 3;
constexpr uint32_t kLabelStyle = WND_NOBACKGROUND | WND_TRANSPARENT | WND_VISIBLE;
// The text keeps this far from the dialog's left and right edges.
constexpr float kTextMargin = 20.0f;
// Space between the text (or picture) and the buttons, and between two buttons.
constexpr float kGap = 10.0f;
// A button is this much wider than its caption width.
constexpr float kButtonPadding = 20.0f;
// Where a row of buttons wider than the dialog starts.
constexpr float kWideRowLeft = 25.0f;
constexpr float kBoxWidth = 300.0f;
constexpr float kBoxHeight = 200.0f;
constexpr int32_t kBoxTextWidth = 1000;

struct ButtonChoice {
  const char16_t* caption = nullptr;
  int32_t id = 0;
};

// The buttons the flags ask for; their count.
int32_t ButtonsOf(int32_t flags, int32_t positiveResult, ButtonChoice (&choices)[MessageBoxDlg::kMaxButtons]) {
  // The mask drops MB_CENTER: flags of 9 (MB_CENTER and MB_OK) still give 1, the single OK button.
  // Slots past the returned count keep their null caption.
  switch (flags & MessageBoxDlg::MB_BUTTONMASK) {
    case MessageBoxDlg::MB_OK:
      choices[0] = {u"^ok^", positiveResult};
      return 1;
    case MessageBoxDlg::MB_YESNO:
      // Only the first button carries the caller's result. No and Cancel keep 2 and 3, so a
      // positive result with one of these values could not be told apart from them.
      choices[0] = {u"^yes^", positiveResult};
      choices[1] = {u"^no^", ModalWnd::RESULT_NO};
      return 2;
    case MessageBoxDlg::MB_YESNOCANCEL:
      choices[0] = {u"^yes^", positiveResult};
      choices[1] = {u"^no^", ModalWnd::RESULT_NO};
      choices[2] = {u"^cancel^", ModalWnd::RESULT_CANCEL};
      return 3;
    default:
      return 0;
  }
}

float Bottom(const Wnd& wnd) {
  const CRect rect = wnd.GetRect();
  return rect.y + rect.h;
}

}  // namespace

// ---- MessageBoxDlg ----

int MessageBoxDlg::Create(const CStrW& caption, const CStrW& text, const CRect& rect, int32_t buttonFlags,
                          int32_t positiveResult, int32_t textWidth) {
  if (!ModalWnd::Create(CStrW(), kDialogStyle, rect, kDialogId)) return 0;
  m_buttonFlags = buttonFlags;
  m_textWidth = textWidth;
  SetCaption(caption);
  m_text = text;
  m_positiveResult = positiveResult;
  return 1;
}

int MessageBoxDlg::OnInitModal() {
  LayoutMessage(nullptr);
  return 1;
}

// The label moves in with both fits, the buttons with the second only.
void MessageBoxDlg::LayoutMessage(const Wnd* picture) {
  // In a dialog 300 wide the text area starts at 20 and is 260 wide. A picture 100 wide moves it
  // to 120, leaves 160 and cuts a text width of 1000 to 900.
  CRect area = DialogBox(kTextMargin, 0.0f, m_rect.w - 2.0f * kTextMargin, m_rect.h);
  int32_t textWidth = m_textWidth;
  if (picture) {
    const float pictureWidth = picture->GetRect().w;
    area.x += pictureWidth;
    area.w -= pictureWidth;
    textWidth -= TruncateUnits(pictureWidth);
  }
  const Wnd* label = m_text.empty() ? nullptr : AddLabel(area, textWidth);
  // This fit has to come before the row is placed: it moves the label, whose bottom is read next,
  // and settles the width in which AddButtons centres the row.
  FitToChildren();
  float rowTop = (m_rect.h - DialogButtonHeight()) / 2.0f;
  if (label) rowTop = Bottom(*label) + kGap;
  // Replaces both earlier values, so the row clears the lower of the two: a picture ending at 110
  // and a label ending at 60 put it at 120. With neither, the row sits at mid-height.
  if (picture) rowTop = std::max(Bottom(*picture), label ? Bottom(*label) : 0.0f) + kGap;
  AddButtons(rowTop);
  FitToChildren();
  SetCaption(CStrW());
  // Comes last because it needs the size left by the second fit.
  if (m_buttonFlags & MB_CENTER) CentreInParent();
}

Wnd* MessageBoxDlg::AddLabel(const CRect& area, int32_t textWidth) {
  auto* label = new Wnd();
  label->Create(m_text, kLabelStyle, area, 0);
  label->FitToCaption(GfxServer::FONT_WND, textWidth);
  label->SetFontChecked(GfxServer::FONT_WND);
  label->m_order = -1;
  AddChild(label);
  return label;
}

void MessageBoxDlg::AddButtons(float y) {
  ButtonChoice choices[kMaxButtons];
  const int32_t count = ButtonsOf(m_buttonFlags, m_positiveResult, choices);
  if (count == 0) return;
  CStrW captions[kMaxButtons];
  for (int32_t i = 0; i < count; ++i) captions[i] = CStrW(choices[i].caption);
  // All buttons share one width. A caption width of 60 gives 80, three buttons make a row of (80 +
  // 10) * 3 - 10 = 260, and in a dialog 300 wide they start at 20, 110 and 200.
  const float width = static_cast<float>(DialogButtonWidth(captions, count)) + kButtonPadding;
  const float row = (width + kGap) * static_cast<float>(count) - kGap;
  float x = row > m_rect.w ? kWideRowLeft : (m_rect.w - row) / 2.0f;
  for (int32_t i = 0; i < count; ++i) {
    // The first button is the one Enter clicks, through ModalWnd::ClickDefaultControl.
    const uint32_t extra = i == 0 ? uint32_t{WND_DEFAULT} : 0u;
    m_buttons[i] =
        AddDialogButton(*this, captions[i], extra, DialogBox(x, y, width, DialogButtonHeight()), choices[i].id, i);
    x += width + kGap;
  }
}

void MessageBoxDlg::CentreInParent() {
  const Wnd* parent = GetParentWnd();
  if (!parent) return;
  // Only the parent's size counts, as the dialog's position is relative to it: 300 by 200 in 800
  // by 600 lands at (250, 200).
  const CRect outer = parent->GetRect();
  m_rect.x = (outer.w - m_rect.w) / 2.0f;
  m_rect.y = (outer.h - m_rect.h) / 2.0f;
}

// Event types below the user range are the engine's own (quit, activation, display modes):
// a button id there is never posted.
int MessageBoxDlg::OnCommand(Wnd*, int32_t id, int32_t param) {
  WndStation* station = GetWndStation();
  // The result is the button's id; param is ignored here, whereas ModalWnd::OnCommand closes by
  // param.
  if (station && station->IsModal(this)) {
    CloseModal(id);
    return 1;
  }
  vokApplication* application = GetApplication();
  if (application && id >= AE_USER) application->PostEvent(id, param, 0, 0, 0);
  return 1;
}

// ---- ImageMessageDlg ----

ImageMessageDlg::~ImageMessageDlg() {
  if (m_soundId != -1 && vokSoundManager) vokSoundManager->DeleteIdTableSound(m_soundId);
  IRenderer* renderer = UiRenderer();
  if (m_pictureTexture >= 0 && renderer) renderer->ReleaseTexture(m_pictureTexture);
}

int ImageMessageDlg::Create(const CStrW& caption, const CStrW& text, const CStr& pictureName, const CStr& soundName,
                            const CRect& rect, int32_t buttonFlags, int32_t positiveResult, int32_t textWidth) {
  if (!MessageBoxDlg::Create(caption, text, rect, buttonFlags, positiveResult, textWidth)) return 0;
  m_soundName = soundName;
  LoadSound();
  if (!pictureName.empty()) LoadPicture(pictureName);
  return 1;
}

void ImageMessageDlg::LoadSound() {
  if (m_soundId != -1 || m_soundName.empty() || !vokSoundManager) return;
  // The setting is read only at creation: without a sound id OnInitModal stays silent, even if
  // sound has been switched on since.
  if (g_Kernel->GetEngineCfg().m_sndEnable.GetInt() == 0) return;
  m_soundId = vokSoundManager->AddSound(m_soundName, true);
}

// A picture that does not load leaves the dialog without one.
void ImageMessageDlg::LoadPicture(const CStr& name) {
  IRenderer* renderer = UiRenderer();
  if (!renderer || m_pictureWnd) return;
  // Kept in the member before the window exists, so the destructor releases the texture even when
  // the window fails below.
  m_pictureTexture = renderer->AddTexture(name, 0);
  if (m_pictureTexture < 0) return;
  int width = 0;
  int height = 0;
  renderer->GetDims(m_pictureTexture, width, height);
  auto* picture = new ImageWnd();
  const CRect rect = DialogBox(10.0f, 10.0f, static_cast<float>(width), static_cast<float>(height));
  if (!picture->CreateWithImage(rect, m_pictureTexture)) {
    // Not yet a child of the dialog, so it has to be deleted here.
    delete picture;
    return;
  }
  m_pictureWnd = picture;
  AddChild(picture);
}

int ImageMessageDlg::OnInitModal() {
  LayoutMessage(m_pictureWnd);
  // A nonzero channel marks the sound as started, so opening the dialog again does not play it
  // twice.
  if (m_soundId != -1 && m_soundChannel == 0 && vokSoundManager) {
    m_soundChannel = vokSoundManager->PlaySound1(m_soundId, false, true, true);
  }
  return 1;
}

// ---- ShowMessageBox ----

int ShowMessageBox(const CStrW& caption, const CStrW& text, int32_t buttonFlags) {
  WndStation* station = GetWndStation();
  if (!station) return ModalWnd::RESULT_NONE;
  const CRect screen = station->GetRect();
  const CRect rect = DialogBox((screen.w - kBoxWidth) / 2.0f, (screen.h - kBoxHeight) / 2.0f, kBoxWidth, kBoxHeight);
  // Can live on the stack because DoModal returns only after the dialog has ended.
  MessageBoxDlg dialog;
  if (!dialog.Create(caption, text, rect, buttonFlags | MessageBoxDlg::MB_CENTER, ModalWnd::RESULT_OK, kBoxTextWidth)) {
    return ModalWnd::RESULT_NONE;
  }
  return station->DoModal(&dialog);
}
