// The console's drawing through its drawing seam: the panel, its lines, the scrolled-back
// marker, the input line and the overlay of the closed console.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConsoleTestSupport.h"
#include "core/CVar.h"
#include "core/ConsoleDraw.h"
#include "support/FakeRenderer.h"

namespace console_test {
namespace {

// Every character is 6 pixels wide and 12 high, so a cell's glyph starts 3 pixels before
// the cell's centre.
class RecordingDraw final : public ConsoleDraw {
 public:
  struct Rect {
    float x0, y0, x1, y1;
    uint32_t colour;
  };
  struct Text {
    float x, y;
    uint32_t colour;
    std::string text;
  };

  IRenderer* GetRenderer() override { return &renderer; }
  bool SelectGdiFont(const CStr& face, float size, int32_t flags, int32_t charSet) override {
    fonts.push_back(std::string(face.c_str()) + "," + std::to_string(size) + "," + std::to_string(flags) + "," +
                    std::to_string(charSet));
    return true;
  }
  void DrawTexRect(float x0, float y0, float, float, float x1, float y1, float, float, uint32_t colour) override {
    if (inText) ++drawnInsideBracket;
    rects.push_back({x0, y0, x1, y1, colour});
  }
  CVector2 MeasureText(const CStrW& text) override { return CVector2(6.0f * static_cast<float>(text.length()), 12.0f); }
  void DrawText(float x, float y, uint32_t colour, const CStrW& text) override {
    if (!inText) ++textsOutsideBracket;
    std::string narrow;
    for (int i = 0; i < text.length(); ++i) narrow += static_cast<char>(text[i]);
    texts.push_back({x, y, colour, narrow});
  }
  // The host may hold texts back until the bracket ends: the console changes no render state
  // and draws no rectangle inside one.
  void BeginText() override {
    if (inText) ++nestedBrackets;
    inText = true;
    ++brackets;
    renderCallsAtBegin = renderer.Calls().size();
  }
  void EndText() override {
    if (!inText) ++nestedBrackets;
    inText = false;
    if (renderer.Calls().size() != renderCallsAtBegin) ++stateChangesInsideBracket;
  }
  CStrW ToWide(const CStr& text) override {
    std::u16string wide(text.c_str(), text.c_str() + text.length());
    return CStrW(wide.c_str());
  }

  // The characters drawn on one row, in drawing order.
  std::string Row(float y, uint32_t colour) const {
    std::string row;
    for (const Text& t : texts) {
      if (t.y == y && t.colour == colour) row += t.text;
    }
    return row;
  }
  std::vector<Text> Drawn(const std::string& text) const {
    std::vector<Text> found;
    for (const Text& t : texts) {
      if (t.text == text) found.push_back(t);
    }
    return found;
  }
  void Clear() {
    fonts.clear();
    rects.clear();
    texts.clear();
    renderer.ClearCalls();
    brackets = 0;
  }

  FakeRenderer renderer;
  std::vector<std::string> fonts;
  std::vector<Rect> rects;
  std::vector<Text> texts;
  bool inText = false;
  size_t renderCallsAtBegin = 0;
  int brackets = 0;
  int nestedBrackets = 0;
  int textsOutsideBracket = 0;
  int drawnInsideBracket = 0;
  int stateChangesInsideBracket = 0;
};

constexpr uint32_t kLine = 0xFFA0A0A0u;
constexpr uint32_t kInput = 0xFFE0E0E0u;
constexpr uint32_t kMarker = 0xFFFFFFFFu;
constexpr uint32_t kBanner = 0xFFA8D6FDu;

// At 800 by 600 the console has 78 columns; the cells are 10 by 14 pixels.
class ConsoleDrawTest : public ConsoleTest {
 protected:
  ConsoleDrawTest() {
    Console().SetDrawHost(&m_draw);
    Console().Show(true);
  }

  void SetConSize(const char* value) { Console().FindVariable("conSize")->SetValue(value); }
  // The x at which the glyph of a cell's character starts.
  static float CellX(int32_t firstCellX, int32_t cell) { return static_cast<float>(firstCellX + cell * 10 + 5 - 3); }

  RecordingDraw m_draw;
};

TEST_F(ConsoleDrawTest, NothingIsDrawnWithoutAHostOrWhileClosed) {
  Console().Print("text\n");
  Console().Show(false);
  Console().Draw();
  EXPECT_TRUE(m_draw.texts.empty()) << "closed with the overlay off";
  EXPECT_TRUE(m_draw.renderer.Calls().empty());
  Console().Show(true);
  Console().SetDrawHost(nullptr);
  Console().Draw();
  EXPECT_TRUE(m_draw.texts.empty());
}

TEST_F(ConsoleDrawTest, PanelCoversThePartOfTheScreenConSizeSays) {
  struct Case {
    const char* conSize;
    float height;
  };
  for (const Case& c : {Case{"0.5", 300}, Case{"0.1", 120}, Case{"2", 600}}) {
    SCOPED_TRACE(c.conSize);
    SetConSize(c.conSize);
    m_draw.Clear();
    Console().Draw();
    ASSERT_EQ(m_draw.rects.size(), 2u);
    EXPECT_EQ(m_draw.rects[0].x0, 0.0f);
    EXPECT_EQ(m_draw.rects[0].y0, 0.0f);
    EXPECT_EQ(m_draw.rects[0].x1, 800.0f);
    EXPECT_EQ(m_draw.rects[0].y1, c.height);
    EXPECT_EQ(m_draw.rects[0].colour, 0xA0000000u);
    EXPECT_EQ(m_draw.rects[1].y0, c.height - 2.0f);
    EXPECT_EQ(m_draw.rects[1].y1, c.height);
    EXPECT_EQ(m_draw.rects[1].colour, 0x70FFFFFFu);
    EXPECT_EQ(Console().GetText().GetDrawnHeight(), static_cast<int32_t>(c.height));
  }
  EXPECT_EQ(m_draw.fonts, std::vector<std::string>{"Lucida Console,11.000000,1,0"});
  const FakeRenderer& renderer = m_draw.renderer;
  EXPECT_EQ(renderer.StackDepth("ZbState"), 0);
  EXPECT_EQ(renderer.StackDepth("Blend"), 0);
  EXPECT_EQ(renderer.CallsNamed("PushZbState")[0].args, "0");
  EXPECT_EQ(renderer.CallsNamed("PushBlend")[0].args, "2");
  EXPECT_EQ(renderer.CallsNamed("SetAlphaTest")[0].args, "0");
  ASSERT_EQ(renderer.CallsNamed("SetStageState").size(), 2u);
  EXPECT_EQ(renderer.CallsNamed("SetStageState")[0].args, "0,1,3");
  EXPECT_EQ(renderer.CallsNamed("SetStageState")[1].args, "0,2,0");
  EXPECT_EQ(renderer.BoundTexture(0), -1);
}

TEST_F(ConsoleDrawTest, LinesBannerAndInputLineSitAboveThePanelsBottom) {
  Console().Print("older\n");
  Console().Print("hello world\n");
  for (char c : std::string("ab")) Console().OnKey(c);
  Console().Draw();
  // Newest line at h - 3 cells, the one before one cell higher; spaces leave empty cells.
  EXPECT_EQ(m_draw.Row(258.0f, kLine), "helloworld");
  EXPECT_EQ(m_draw.Row(244.0f, kLine), "older");
  const std::vector<RecordingDraw::Text> w = m_draw.Drawn("w");
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].x, CellX(10, 6));
  // The input line at h - 2 cells.
  EXPECT_EQ(m_draw.Row(272.0f, kInput).substr(0, 2), "ab");
  for (const RecordingDraw::Text& a : m_draw.Drawn("a")) {
    if (a.y != 272.0f) continue;
    EXPECT_EQ(a.x, CellX(10, 0));
  }
  // The banner (50 characters) ends at the right edge, its measured height and 3 pixels above
  // the bottom.
  const std::string banner = m_draw.Row(285.0f, kBanner);
  EXPECT_EQ(banner.substr(0, 24), "Ostragarreleasebuildv1.2");
  EXPECT_EQ(banner.back(), ')');
  EXPECT_EQ(m_draw.Drawn("O")[0].x, CellX(300, 0));
  EXPECT_EQ(m_draw.Drawn(")")[0].x, CellX(300, 49));
}

TEST_F(ConsoleDrawTest, ScrolledBackViewShowsTheMarkerAndOlderLines) {
  for (int i = 0; i < 30; ++i) Console().Print("line" + CStr(i) + "\n");
  Console().OnKey(vokConsole::CONKEY_PAGEUP);
  Console().Draw();
  const std::vector<RecordingDraw::Text> markers = m_draw.Drawn("^");
  ASSERT_EQ(markers.size(), 20u) << "every fourth of 78 columns";
  EXPECT_EQ(markers[0].x, CellX(10, 0));
  EXPECT_EQ(markers[1].x, CellX(50, 0));
  EXPECT_EQ(markers[0].y, 262.0f);
  EXPECT_EQ(markers[0].colour, kMarker);
  // Page Up moved the view two lines back; the lowest line shown is the view line.
  EXPECT_EQ(m_draw.Row(244.0f, kLine), "line27");
  // 300 / 14 - 2 lines, one less for the marker: 18 lines from y 244 upwards.
  EXPECT_EQ(m_draw.Row(244.0f - 17 * 14.0f, kLine), "line10");
  EXPECT_EQ(m_draw.Row(244.0f - 18 * 14.0f, kLine), "");
}

TEST_F(ConsoleDrawTest, InputLineScrollsToKeepTheCursorInTheLastColumn) {
  std::string typed;
  for (int i = 0; i < 100; ++i) typed += static_cast<char>('A' + i % 26);
  for (char c : typed) Console().OnKey(c);
  Console().Draw();
  // The cursor at 100 shows characters 23 to 99 and the cursor cell as the 78th column.
  std::string row = m_draw.Row(272.0f, kInput);
  if (!row.empty() && row.back() == '_') row.pop_back();
  EXPECT_EQ(row, typed.substr(23));
  EXPECT_EQ(m_draw.Drawn(std::string(1, typed[23]))[0].x, CellX(10, 0));

  m_draw.Clear();
  Console().OnKey(vokConsole::CONKEY_HOME);
  Console().Draw();
  row = m_draw.Row(272.0f, kInput);
  if (!row.empty() && row.back() == '_') row.pop_back();
  EXPECT_EQ(row, typed.substr(0, 78)) << "a cursor in the first columns shows the line from its start";
}

TEST_F(ConsoleDrawTest, ClosedConsoleWithTheOverlayShowsTheNewestLinesAlone) {
  for (int i = 0; i < 8; ++i) Console().Print("line" + CStr(i) + "\n");
  Console().ExecuteLine("/conDebug on");
  Console().Show(false);
  m_draw.Clear();
  Console().Draw();
  EXPECT_TRUE(m_draw.rects.empty()) << "no panel";
  EXPECT_EQ(Console().GetText().GetDrawnHeight(), 70);
  EXPECT_EQ(m_draw.Row(56.0f, kLine), "line7");
  EXPECT_EQ(m_draw.Row(0.0f, kLine), "line3");
  EXPECT_EQ(m_draw.Row(-14.0f, kLine), "");
  EXPECT_EQ(m_draw.Drawn("7")[0].x, CellX(3, 4));
  EXPECT_EQ(m_draw.renderer.StackDepth("ZbState"), 0);
}

// Every text of a frame lies in one text bracket, inside which the console neither changes a
// render state nor draws a rectangle: the host may draw the bracket's glyphs all at its end.
TEST_F(ConsoleDrawTest, EveryTextOfAFrameIsInOneBracketFreeOfStateChanges) {
  for (int i = 0; i < 30; ++i) Console().Print("line" + CStr(i) + "\n");
  for (char c : std::string("typed")) Console().OnKey(c);
  struct Case {
    const char* name;
    bool scrolled;
    bool overlay;
  };
  for (const Case& c : {Case{"open", false, false}, Case{"scrolled back", true, false}, Case{"overlay", false, true}}) {
    SCOPED_TRACE(c.name);
    if (c.scrolled) Console().OnKey(vokConsole::CONKEY_PAGEUP);
    if (c.overlay) {
      Console().ExecuteLine("/conDebug on");
      Console().Show(false);
    }
    m_draw.Clear();
    Console().Draw();
    EXPECT_FALSE(m_draw.texts.empty());
    EXPECT_EQ(m_draw.brackets, 1);
    EXPECT_FALSE(m_draw.inText) << "the bracket is closed";
    EXPECT_EQ(m_draw.nestedBrackets, 0);
    EXPECT_EQ(m_draw.textsOutsideBracket, 0);
    EXPECT_EQ(m_draw.drawnInsideBracket, 0);
    EXPECT_EQ(m_draw.stateChangesInsideBracket, 0);
  }
}

}  // namespace
}  // namespace console_test
