// The two loading screens: the picture screen with its progress bar and the level's texts,
// and the ring of ten progress dots. Each draws and presents a whole frame of its own.
//
// Positions are UI units of the 1024 by 768 layout: pictures go through RelToAbs corner by
// corner, texts are drawn by the UI server into boxes that clip them.

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/app/Codepage.h"
#include "engine/app/vokApplication.h"
#include "engine/ui/GfxServer.h"

namespace {

constexpr uint32_t kPictureColour = 0xFFFFFFFFu;
const char* const kLoadingFont = "SM_TimesNormal";
constexpr float kBarTextSize = 15.0f;
constexpr float kTitleSize = 17.0f;
constexpr float kSubtitleSize = 20.0f;
constexpr int32_t kHintFont = GfxServer::FONT_WND;
constexpr int32_t kWrapNone = 0;
constexpr int32_t kWrapWords = 2;
// The current font of the UI server: a handle that names no font leaves it in place.
constexpr int32_t kCurrentFont = -1;
// The hint's colour markup: opaque, red 0xF5, green 0xE6, blue 0xBD.
const char16_t* const kHintColour = u"@fff5e6bd";

// The progress bar: 4.68 units per percent from its left edge.
constexpr float kBarLeft = 292.0f;
constexpr float kBarTop = 686.0f;
constexpr float kBarBottom = 717.0f;
constexpr float kBarWidth = 468.0f;
constexpr float kBarUnitsPerPercent = 4.68f;

constexpr float kDotSize = 63.0f;
// Top left corners of the ten dots, clockwise from the top.
constexpr float kDotPositions[LoadingScreenResources::kDotCount][2] = {{498, 239}, {554, 263}, {592, 310}, {588, 370},
                                                                       {555, 413}, {505, 432}, {451, 416}, {408, 370},
                                                                       {403, 308}, {441, 255}};

// A text box of the UI server: its rectangle and its clip rectangle are both the box.
DrawContext TextBox(float x, float y, float w, float h) {
  const CRect box(x, y, x + w, y + h);
  return DrawContext::Of(nullptr, box, box);
}

EngineCfg& Cfg() { return g_Kernel->GetEngineCfg(); }

// The whole texture over (x0, y0)-(x1, y1).
void DrawPicture(vokApplication& app, IRenderer& renderer, rend::TexHandle texture, float x0, float y0, float x1,
                 float y1) {
  renderer.SetTexture(0, texture, -1.0);
  renderer.RelToAbs(x0, y0);
  renderer.RelToAbs(x1, y1);
  app.DrawStripQuad(x0, y0, x1, y1, kPictureColour);
}

// The bar grows with the progress and shows as much of its texture as it is long.
void DrawProgressBar(vokApplication& app, IRenderer& renderer, rend::TexHandle texture, int32_t progress) {
  float x0 = kBarLeft;
  float y0 = kBarTop;
  float x1 = kBarLeft + kBarUnitsPerPercent * static_cast<float>(progress);
  float y1 = kBarBottom;
  renderer.SetTexture(0, texture, -1.0);
  renderer.RelToAbs(x0, y0);
  renderer.RelToAbs(x1, y1);
  app.DrawTexRect(x0, y0, 0.0f, 0.0f, x1, y1, static_cast<float>(progress) * 0.01f, 1.0f, kPictureColour);
}

// The line on the bar, centred in it.
void DrawBarText(vokApplication& app, GfxServer& gfx, const CStrW& text) {
  app.SelectListFont(CStr(kLoadingFont), kBarTextSize);
  const CVector2 size = gfx.MeasureText(text, kCurrentFont, kWrapNone, static_cast<int32_t>(kBarWidth), false, false);
  const float height = kBarBottom - kBarTop;
  const CVector2 position((kBarWidth - size.x) / 2.0f, (height - size.y) / 2.0f);
  gfx.DrawText(TextBox(kBarLeft, kBarTop, kBarWidth, height), position, text, kCurrentFont, kWrapNone, false, false);
}

void DrawLevelTexts(vokApplication& app, GfxServer& gfx, const LoadingScreenResources& screen) {
  CStrW title = screen.title;
  if (title.empty()) title.FromCStr(CStr(Cfg().m_levFileName.GetText()), GetEngineCodepage());
  const CVector2 origin(0.0f, 0.0f);
  app.SelectListFont(CStr(kLoadingFont), kTitleSize);
  gfx.DrawText(TextBox(125.0f, 410.0f, 775.0f, 30.0f), origin, title, kCurrentFont, kWrapNone, false, false);
  if (!screen.subtitle.empty()) {
    app.SelectListFont(CStr(kLoadingFont), kSubtitleSize);
    gfx.DrawText(TextBox(125.0f, 440.0f, 775.0f, 30.0f), origin, screen.subtitle, kCurrentFont, kWrapNone, false,
                 false);
  }
  if (!screen.hint.empty()) {
    gfx.DrawText(TextBox(125.0f, 490.0f, 775.0f, 120.0f), origin, CStrW(kHintColour) + screen.hint, kHintFont,
                 kWrapWords, false, false);
  }
}

// Pictures drawn before the blended part: the texture's colour alone, opaque.
void BeginOpaquePictures(IRenderer& renderer) {
  renderer.BeginScene();
  renderer.ClearViewport(rend::CLEAR_TARGET, 0x00000000u);
  renderer.PushZbState(rend::ZB_OFF);
  renderer.SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_TEXTURE);
  renderer.SetStageState(0, rend::BM_ALPHA_CHANNEL, rend::TS_DISABLE);
}

// From here on pictures blend with their alpha, and the interface's alpha test cuts the rest.
void BeginBlendedPictures(IRenderer& renderer) {
  renderer.PushBlend(rend::BM_ALPHA);
  renderer.SetAlphaTest(Cfg().m_alphaTestInterface.GetInt());
  renderer.SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_TEXTURE);
  renderer.SetStageState(0, rend::BM_ALPHA_CHANNEL, rend::TS_TEXTURE);
}

int FinishScreen(IRenderer& renderer) {
  renderer.PopBlend();
  renderer.PopZbState();
  renderer.EndScene();
  return renderer.PresentScene();
}

}  // namespace

int vokApplication::DrawLoadingScreen(int32_t progress, const char16_t* text) {
  if (!m_renderer) return 0;
  IRenderer& renderer = *m_renderer;
  const LoadingScreenResources& screen = m_loadingScreen;
  BeginOpaquePictures(renderer);
  if (screen.background >= 0) DrawPicture(*this, renderer, screen.background, 0.0f, 0.0f, 1024.0f, 768.0f);
  const rend::TexHandle level = screen.levelPicture == -1 ? screen.fallbackLevelPicture : screen.levelPicture;
  DrawPicture(*this, renderer, level, 110.0f, 87.0f, 909.0f, 624.0f);
  BeginBlendedPictures(renderer);
  DrawProgressBar(*this, renderer, screen.progressBar, progress);
  renderer.SetAlphaTest(0);
  if (screen.logo >= 0) DrawPicture(*this, renderer, screen.logo, 74.0f, 48.0f, 367.0f, 341.0f);
  if (GfxServer* gfx = GetGfxServer()) {
    if (text) DrawBarText(*this, *gfx, CStrW(text));
    DrawLevelTexts(*this, *gfx, screen);
  }
  return FinishScreen(renderer);
}

int vokApplication::DrawLoadingDots(int32_t progress) {
  if (!m_renderer) return 0;
  IRenderer& renderer = *m_renderer;
  const LoadingScreenResources& screen = m_loadingScreen;
  BeginOpaquePictures(renderer);
  BeginBlendedPictures(renderer);
  DrawPicture(*this, renderer, screen.dotsRing, 286.0f, 76.0f, 797.0f, 587.0f);
  const int32_t dot = progress / 10;
  if (dot >= 0 && dot < LoadingScreenResources::kDotCount) {
    const float x = kDotPositions[dot][0];
    const float y = kDotPositions[dot][1];
    DrawPicture(*this, renderer, screen.dots[dot], x, y, x + kDotSize, y + kDotSize);
  }
  renderer.SetAlphaTest(0);
  return FinishScreen(renderer);
}
