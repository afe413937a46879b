/*
 * Builds a modal box from a picture, a text box and two buttons, laid out from the size of its
 * rectangle. OnCommand closes the box on OK and passes Buy to the parent, which can read the offer
 * from m_offer. The texture reference taken in the constructor is given back in the destructor.
 */
#include "viskor/ui_game/TownMsgBox.h"

#include "core/Kernel.h"
#include "engine/ui/GfxServer.h"
#include "engine/ui/TextBoxWnd.h"

namespace {

constexpr float kPicture = 64.0f;
constexpr float kPictureTop = 20.0f;

template <typename T>
T* MakeByClass(const char* name) {
  // The kernel makes the object by class name. One of another type is deleted here and gives null;
  // otherwise the caller owns the result until it adds it as a child.
  Object* created = Kernel::Instance()->New(name);
  T* wnd = RT_DYNCAST(created, T);
  if (!wnd) delete created;
  return wnd;
}

}  // namespace

TownMsgBox::TownMsgBox(const CRect& rect, const CStrW& text, const TroopOffer& offer)
    : m_offer(offer), m_picture(offer.icon) {
  Create(CStrW(), WND_VISIBLE, rect, 0);
  m_paneName = CStr("wnd3");
  IRenderer* renderer = UiRenderer();
  if (renderer && m_picture >= 0) {
    renderer->ReferenceTexture(m_picture);
  } else {
    // The offer's handle is kept only when a reference was taken, so the destructor releases no
    // more than that.
    m_picture = rend::INVALID_HANDLE;
  }
  GfxServer* server = GetGfxServer();
  const float buttonW = static_cast<float>(server ? server->btnWidth : 140);
  const float buttonH = static_cast<float>(server ? server->btnHeight : 50);
  const float w = rect.w;
  const float h = rect.h;
  if (auto* box = MakeByClass<TextBoxWnd>("TextBoxWnd")) {
    // The text starts 20 below the picture and ends 20 above the buttons: for h 400 and buttons 50
    // high it spans 104 to 310, and the buttons start at 330.
    box->Create(text, 0, RectAt(20.0f, 104.0f, w - 40.0f, h - 80.0f - buttonH - kPicture), 0);
    // The list the text box is made from starts empty whatever caption it was created with.
    box->SetCaption(text);
    AddChild(box);
  }
  const float y = h - 20.0f - buttonH;
  struct Button {
    const char16_t* caption;
    int32_t id;
    float x;
  };
  // The buttons leave a gap of 40 around the middle: for w 400 and buttons 140 wide, Buy spans 40
  // to 180 and OK starts at 220.
  const Button buttons[] = {{u"^ok^", kOkCommand, (w + 40.0f) / 2.0f},
                            {u"^Buy^", UnitItemWnd::kBuyCommand, (w - 40.0f) / 2.0f - buttonW}};
  for (const Button& button : buttons) {
    auto* wnd = MakeByClass<ButtonWnd>("ButtonWnd");
    if (!wnd) continue;
    wnd->Create(CStrW(button.caption), WND_DEFAULT_STYLE, RectAt(button.x, y, buttonW, buttonH), button.id);
    AddChild(wnd);
  }
}

TownMsgBox::~TownMsgBox() {
  IRenderer* renderer = UiRenderer();
  if (renderer && m_picture >= 0) renderer->ReleaseTexture(m_picture);
}

uint32_t TownMsgBox::Draw(const DrawContext& ctx) {
  const uint32_t result = ModalWnd::Draw(ctx);
  GfxServer* server = GetGfxServer();
  // The picture is drawn after the base window, and only when that reports a non-zero result.
  if (result && server && m_picture >= 0) {
    server->DrawImage(ctx, RectAt((m_rect.w - kPicture) / 2.0f, kPictureTop, kPicture, kPicture), 0xFFFFFFFFu, m_picture);
  }
  return result;
}

int TownMsgBox::OnCommand(Wnd*, int32_t, int32_t param) {
  if (param == kOkCommand) CloseModal(RESULT_NONE);
  if (param == UnitItemWnd::kBuyCommand) NotifyParent(UnitItemWnd::kBuyCommand);
  return 1;
}
