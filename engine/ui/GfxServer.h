#pragma once
// GfxServer: the one graphics server of the window toolkit. It holds the UI schema (theme
// colours, sizes, slider textures, the UI fonts and the click sound), owns the frame skins
// read from frames.xml and the font manager, and draws textured rectangles, skin panes,
// filled rectangles and text in window-local UI units (a virtual 1024 by 768 screen),
// clipped against the window being drawn.
//
// The window station creates the process-wide instance, loads the schema into it at
// start-up and destroys it at shutdown; everything else reaches it through GetGfxServer.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/CRect.h"
#include "core/CVector.h"
#include "core/IRenderer.h"
#include "core/stringW.h"
#include "core/stringvok.h"

class Font;
class FontManager;
class Wnd;
class XmlDocument;
class XmlNode;
struct SkinBackground;
struct SkinFrame;
struct SkinPane;
struct SkinScroll;

// What a window's draw operation receives: the window, its rectangle on the screen and the
// part of the screen its ancestors leave visible (UI units).
struct DrawContext {
  // The context of a window drawn at screen, seen through clip.
  static DrawContext Of(Wnd* window, const CRect& screen, const CRect& visible) {
    DrawContext ctx;
    ctx.wnd = window;
    ctx.x = screen.x;
    ctx.y = screen.y;
    ctx.w = screen.w;
    ctx.h = screen.h;
    ctx.clip = visible;
    return ctx;
  }

  Wnd* wnd = nullptr;
  float x = 0.0f;
  float y = 0.0f;
  float w = 0.0f;
  float h = 0.0f;
  CRect clip;
};

class GfxServer {
 public:
  static constexpr int32_t kColorCount = 255;
  static constexpr int32_t kTextureSlots = 14;
  // Theme colour indices; any colour argument below kColorIndexLimit is such an index.
  enum ThemeColor : uint32_t { CLR_DEFAULT = 0, CLR_SELECTED = 1, CLR_MOUSEOVER = 2, CLR_WNDDISABLE = 3 };
  static constexpr uint32_t kColorIndexLimit = 0x01000000u;
  // Schema texture slots of the slider.
  enum TextureSlot : int32_t { TEX_SLIDER_BODY = 8, TEX_SLIDER_THUMB = 9, TEX_SLIDER_LEFT = 10, TEX_SLIDER_RIGHT = 11 };
  // The UI fonts: after the schema is loaded these are also their font handles.
  enum UiFont : int32_t { FONT_TITLE = 0, FONT_WND = 1, FONT_TOOLTIP = 2, FONT_MISC = 3, UI_FONT_COUNT = 4 };
  // Pane flags of DrawFrame.
  enum PaneFlag : int32_t { PANE_BACKGROUND = 0x1, PANE_BARS = 0x2, PANE_CORNERS = 0x4 };

  GfxServer();
  ~GfxServer();
  GfxServer(const GfxServer&) = delete;
  GfxServer& operator=(const GfxServer&) = delete;

  // Set-up and shutdown, driven by the window station.
  void Init();
  // 1 when the schema was read, 0 on failure (logged).
  int SetSchema(const CStr& path);
  // Reads data\if\frames\frames.xml; 1 when all four sections were present.
  int LoadFrames();
  // The four sections of an already parsed frames.xml; path names the file in the log.
  int ReadFrames(XmlDocument* document, const CStr& path);
  void ReleaseSkins();
  int Done();
  bool IsInitialised() const { return m_initialised; }

  // Queries.
  uint32_t GetColor(uint32_t value) const;
  rend::TexHandle GetTexture(int32_t slot) const;
  SkinPane* FindPane(const CStr& name) const;
  SkinScroll* FindScroll(const CStr& name) const;
  Font* GetFont(int32_t handle) const;
  Font* GetCurrentFont() const { return m_currentFont; }
  int SetFont(int32_t& handle);
  int AddFont(const CStr& face, float size, int32_t type, int32_t flag, int32_t charSet);
  FontManager* GetFontManager() const { return m_fontManager.get(); }

  // Drawing; rectangles are local to ctx's window, colours are theme indices or ARGB.
  void DrawQuad(const DrawContext& ctx, const CRect& rect, uint32_t colour, float uLeft, float vTop, float uRight,
                float vBottom);
  void DrawTexture(const DrawContext& ctx, const CRect& rect, uint32_t colour, rend::TexHandle texture,
                   const CVector2& repeat);
  void DrawImage(const DrawContext& ctx, const CRect& rect, uint32_t colour, rend::TexHandle texture);
  void DrawFrame(const DrawContext& ctx, const CRect& rect, uint32_t colour, int32_t paneFlags, const CStr& paneName,
                 int32_t variant);
  void FillRect(const DrawContext& ctx, const CRect& rect, uint32_t colour);
  void DrawText(const DrawContext& ctx, const CVector2& pos, const CStrW& text, int32_t font, int32_t wrap, bool insetX,
                bool insetY);
  CVector2 MeasureText(const CStrW& text, int32_t font, int32_t wrap, int32_t width, bool insetX, bool insetY);
  // Plays a UI sound slot (slot 0: the button click); 1 when an instance is playing.
  int PlaySound(int32_t slot);

  // The glyph page the application's text drawing bound last; -1 at first.
  rend::TexHandle GetTextTexture() const { return m_textTexture; }
  void SetTextTexture(rend::TexHandle texture) { m_textTexture = texture; }
  int32_t GetHieroglyphicFont() const { return m_hieroglyphicFont; }

  // Schema sizes, read by the windows and controls.
  int32_t cornerSize = 32;
  int32_t btnWidth = 50;
  int32_t btnHeight = 140;
  int32_t sliderHeight = 32;
  float sliderNotchWidthRatio = 0.75f;

 private:
  // The parts of SetSchema, each reading its keys from the "schema" element.
  void ReadSchemaTextures(XmlNode* schema);
  void ReadSchemaColors(XmlNode* schema);
  void ReadSchemaSizes(XmlNode* schema);
  void ReadSchemaFonts(XmlNode* schema);
  void ReadSchemaSounds(XmlNode* schema);

  uint32_t m_colors[kColorCount] = {};
  rend::TexHandle m_textures[kTextureSlots];
  std::vector<std::unique_ptr<SkinBackground>> m_backgrounds;
  std::vector<std::unique_ptr<SkinFrame>> m_frames;
  std::map<CStr, SkinPane*> m_paneMap;
  std::vector<std::unique_ptr<SkinPane>> m_panes;
  std::vector<std::unique_ptr<SkinScroll>> m_scrolls;
  bool m_initialised = false;
  std::unique_ptr<FontManager> m_fontManager;
  Font* m_currentFont = nullptr;
  std::vector<int32_t> m_soundIds;
  std::vector<int32_t> m_playing;
  CStr m_fontFaces[UI_FONT_COUNT];
  int32_t m_fontSizes[UI_FONT_COUNT] = {};
  int32_t m_fontFlags[UI_FONT_COUNT] = {};
  int32_t m_fontTypes[UI_FONT_COUNT] = {};
  int32_t m_hieroglyphicFont = -1;
  rend::TexHandle m_textTexture = -1;
};

// The process-wide server; null before the first window station and after its shutdown.
GfxServer* GetGfxServer();
void SetGfxServer(GfxServer* server);
