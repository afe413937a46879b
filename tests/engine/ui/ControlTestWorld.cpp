/*
 * Builds the small user interface the control tests run in, and turns what it draws into values
 * they can compare. Skins and a font are written as XML into a temporary folder and read back
 * through the engine's own readers. Input is packed into AppEvents and handed to the application,
 * which passes it to the windows; commands posted in answer wait until Pump. Drawing goes to the
 * fake renderer, whose recorded calls are read back as textures and quads until ClearCalls drops
 * them.
 */
#include "ControlTestWorld.h"

#include <algorithm>
#include <memory>

#include "SkinTestWorld.h"
#include "core/XmlDocument.h"
#include "engine/app/Vertex2D.h"
#include "engine/ui/Font.h"
#include "engine/ui/FontManager.h"
#include "engine/ui/TCharDictionary.h"
#include "engine/ui/WndStation.h"

namespace control_tests {

namespace {

// Packs two numbers as signed 16-bit halves, a in the low one; fractions are cut off, and both
// must lie within -32768 to 32767. (110, 110) gives 110 + 110 * 65536 = 7209070. The step through
// uint16_t keeps the sign bits of a negative a from spilling into the upper half.
int32_t PackPair(float a, float b) {
  const auto low = static_cast<uint16_t>(static_cast<int16_t>(a));
  const auto high = static_cast<uint16_t>(static_cast<int16_t>(b));
  return static_cast<int32_t>(static_cast<uint32_t>(low) | (static_cast<uint32_t>(high) << 16));
}

std::string Repeat(const std::string& group, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += group + " ";
  return out;
}

// A list font read from an "Item" element.
std::unique_ptr<Font> FixedFont(const testing_support::TempDir& dir) {
  // The font needs one abc group and one tcs group for each character of the dictionary, so both
  // lists are repeated by its length. In abc, 1 + 2 + 3 makes each character 6 wide.
  const int chars = GetCharDictionary().GetChars().length();
  dir.Write("font.xml", "<Fonts><Item name=\"Fixed\" height=\"16\" file=\"glyphs.tga\" abc=\"" + Repeat("1 2 3", chars) +
                            "\" tcs=\"" + Repeat("0 0 0.1 0.25", chars) + "\"/></Fonts>");
  ref_ptr<XmlDocument> document = ReadXmlFile(dir.File("font.xml").c_str(), nullptr);
  // One node serves as a cursor: it starts empty, is set to "Fonts" and then moves itself down to
  // "Item".
  ref_ptr<XmlNode> node = document->CreateNode(XML_NONE, nullptr);
  document->FirstChild(node.get(), "Fonts");
  node->FirstChild(node.get(), "Item");
  auto font = std::make_unique<Font>();
  font->CreateFromXml(node.get());
  return font;
}

const char* const kFrames = R"(<Item name="line" barWidth="4"/><Item name="thin" barWidth="2"/>)";
const char* const kBackgrounds =
    R"(<Item name="wnd-out" file="wnd-out.tga"/>)"
    R"(<Item name="btn-out" file="btn-out.tga"/><Item name="btn-down" file="btn-down.tga"/>)"
    R"(<Item name="btn-over" file="btn-over.tga"/>)"
    R"(<Item name="check-out" file="check-out.tga"/><Item name="check-down" file="check-down.tga"/>)"
    R"(<Item name="line-h" file="line-h.tga"/><Item name="line-v" file="line-v.tga"/>)";
// Panes refer to frames and backgrounds by name, so a name changed here must change in the lists
// above too. "line3" keeps its horizontal look under bgOut and its vertical one under bgDown.
const char* const kPanes =
    R"(<Item name="defaultWnd" bgOut="wnd-out"/>)"
    R"(<Item name="defaultBtn" bgOut="btn-out" bgDown="btn-down" bgOver="btn-over"/>)"
    R"(<Item name="defaultCheck" bgOut="check-out" bgDown="check-down"/>)"
    R"(<Item name="line3" frameOut="line" bgOut="line-h" bgDown="line-v"/>)";
const char* const kScrolls =
    R"(<Item name="Scroll1" scrollBarWidth="20" scrollThumbHeight="30" scrollBody="body.tga")"
    R"( scrollThumb="thumb.tga" scrollUpUp="up.tga" scrollUpDown="up-down.tga" scrollDownUp="down.tga")"
    R"( scrollDownDown="down-down.tga"/>)";

}  // namespace

ControlWorld::ControlWorld() {
  // The renderer is set before any window exists. As a member declared ahead of app, fake is also
  // destroyed after it.
  app.UseRenderer(&fake);
  parent = new RecordingParent();
  parent->Create(CStrW(), WND_VISIBLE | WND_NOBACKGROUND, CRect(1024.0f, 768.0f), 1);
  app.AddChild(parent);
}

ControlWorld::~ControlWorld() {
  // The windows go first, then the skins, both while app and fake still exist, since members are
  // destroyed only after this body. The parent and all controls added to it go with this call.
  app.DeleteChildren();
  if (GfxServer* server = GetGfxServer()) server->ReleaseSkins();
}

int ControlWorld::LoadThemes(const char* frames, const char* backgrounds, const char* panes, const char* scrolls) {
  m_dir.Write("frames.xml", skin_tests::ThemesXml({frames, backgrounds, panes, scrolls}));
  const std::string path = m_dir.File("frames.xml");
  ref_ptr<XmlDocument> document = ReadXmlFile(path.c_str(), nullptr);
  // -1 tells a file that could not be read from the result of ReadFrames.
  if (!document) return -1;
  return GetGfxServer()->ReadFrames(document.get(), CStr(path.c_str()));
}

CStr ControlWorld::WriteFile(const std::string& name, const std::string& text) const {
  m_dir.Write(name, text);
  return CStr(m_dir.File(name).c_str());
}

void ControlWorld::LoadStandardThemes() { LoadThemes(kFrames, kBackgrounds, kPanes, kScrolls); }

void ControlWorld::LoadFixedFont() {
  // The server may hold fonts already; these two take the handles the controls use.
  FontManager* fonts = GetGfxServer()->GetFontManager();
  // Each handle gets a Font of its own, because a unique_ptr has a single owner. AddFont picks
  // some handle, and PlaceFontAt then puts the font at the wanted one.
  fonts->PlaceFontAt(fonts->AddFont(FixedFont(m_dir)), 0);
  fonts->PlaceFontAt(fonts->AddFont(FixedFont(m_dir)), 1);
}

int ControlWorld::Mouse(int32_t type, float x, float y, int32_t data) {
  // The position travels in the field that holds the key code in key events; data carries the
  // button state, the wheel steps or, for a move, the packed movement.
  return app.HandleEvent(AppEvent{0.0, type, PackPair(x, y), data, 0, 0, 0});
}

int ControlWorld::MoveTo(float x, float y, float dx, float dy) { return Mouse(AE_MOUSEMOVE, x, y, PackPair(dx, dy)); }

int ControlWorld::Key(uint16_t code, bool pressed) {
  return app.HandleEvent(AppEvent{0.0, pressed ? AE_KEYDOWN : AE_KEYUP, code, 0, 0, 0, 0});
}

void ControlWorld::Pump() { app.Pump(); }

std::vector<ReceivedCommand> ControlWorld::TakeCommands() {
  Pump();
  std::vector<ReceivedCommand> commands;
  // The swap hands over the list and leaves the parent an empty one, so each command is returned
  // once.
  commands.swap(parent->commands);
  return commands;
}

void ControlWorld::Draw(Wnd* wnd) {
  // The rectangle is moved to the window's own origin before it is converted, so its offset is not
  // counted twice: a button at 100, 100 of 80 by 30 becomes 0, 0 to 80, 30 and then 100, 100 to
  // 180, 130 on the screen.
  const CRect screen = wnd->RectToScreen(wnd->GetRect().AtOrigin());
  // The station clips a window to its own rectangle (inside the screen).
  wnd->Draw(DrawContext::Of(wnd, screen, screen));
}

void ControlWorld::ClearCalls() { m_screen.ClearCalls(); }

std::vector<std::string> ControlWorld::BoundTextures() {
  std::vector<std::string> names;
  for (const FakeRenderer::Call& call : fake.CallsNamed("SetTexture")) {
    rend::TexHandle texture = -1;
    if (testing_support::StageZeroTexture(call, texture)) names.push_back(m_screen.TextureName(texture));
  }
  return names;
}

// Strip quads and batched glyph quads order their corners differently; the extent is the same.
std::vector<DrawnQuad> ControlWorld::Quads() {
  std::vector<DrawnQuad> quads;
  for (const testing_support::ScreenQuad& drawn : m_screen.Read()) {
    const ScreenVertex& first = drawn.v[0];
    DrawnQuad quad;
    quad.texture = m_screen.TextureName(drawn.writtenWith);
    // The extent starts from a real corner; starting from 0 would hold the minimum at 0 for any
    // quad further in.
    quad.x0 = quad.x1 = first.x;
    quad.y0 = quad.y1 = first.y;
    // Only the second corner's colour is kept, so a quad shaded from corner to corner reports just
    // that one.
    quad.colour = drawn.v[1].colour;
    for (const ScreenVertex& v : drawn.v) {
      quad.x0 = std::min(quad.x0, v.x);
      quad.y0 = std::min(quad.y0, v.y);
      quad.x1 = std::max(quad.x1, v.x);
      quad.y1 = std::max(quad.y1, v.y);
    }
    quads.push_back(quad);
  }
  return quads;
}

}  // namespace control_tests
