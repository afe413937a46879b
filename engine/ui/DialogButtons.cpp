/*
 * Sizes and creates the push buttons of the standard dialogs. Dimensions come from the UI server,
 * with fixed fallbacks while there is none, and the width grows to fit the widest caption.
 * AddDialogButton creates the button completely before handing it to the dialog as a child.
 */
#include "engine/ui/DialogButtons.h"

#include <algorithm>

#include "engine/ui/ButtonWnd.h"
#include "engine/ui/GfxServer.h"
#include "engine/ui/UiUnits.h"
#include "engine/ui/WndStation.h"

namespace {

// What a schema holds when none was read.
constexpr int32_t kFallbackWidth = 100;
constexpr int32_t kFallbackHeight = 30;
// Captions are measured on one line, in the title font.
constexpr int32_t kCaptionFont = GfxServer::FONT_TITLE;
constexpr int32_t kMeasureWidth = 80;

}  // namespace

int32_t DialogButtonWidth(const CStrW* captions, int32_t count) {
  GfxServer* server = GetGfxServer();
  if (!server) return kFallbackWidth;
  float width = static_cast<float>(server->btnWidth);
  const WndStation* station = GetWndStation();
  for (int32_t i = 0; i < count; ++i) {
    // Without a station the caption is measured as written, its references unexpanded.
    const CStrW shown = station ? station->ExpandString(captions[i]) : captions[i];
    width = std::max(width, server->MeasureText(shown, kCaptionFont, 0, kMeasureWidth, false, false).x);
  }
  // With a schema width of 100, captions measuring 87.5 and 131.6 give 131.
  return TruncateUnits(width);
}

float DialogButtonHeight() {
  const GfxServer* server = GetGfxServer();
  return static_cast<float>(server ? server->btnHeight : kFallbackHeight);
}

ButtonWnd* AddDialogButton(Wnd& dialog, const CStrW& caption, uint32_t extraStyle, const CRect& rect, int32_t id,
                           int32_t order) {
  auto* button = new ButtonWnd();
  // The style set by the button's constructor is kept; the caller's bits are added to it.
  button->Create(caption, button->m_style | WND_VISIBLE | extraStyle, rect, id);
  button->m_order = order;
  dialog.AddChild(button);
  return button;
}
