/*
 * Tests how the font manager finds, builds, validates and places fonts, with a fake renderer
 * standing behind it. The fixture writes a small XML list into a temporary folder, points the
 * engine configuration at it and lets the manager load it, so the path has to be set before the
 * load. Handles are indices into the manager's list, which is why the tests compare them with the
 * font count before and after a call. The configuration and the character dictionary are shared by
 * the process; the fixture puts back the two configured paths when it ends.
 */
#include "engine/ui/FontManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/ui/Font.h"
#include "engine/ui/TCharDictionary.h"
#include "support/EngineTest.h"
#include "support/FakeRenderer.h"

namespace {

using testing_support::LogCapture;
using testing_support::TempDir;

struct ListFont {
  std::string name;
  float height;
};

// The single abc triple and the single texture rectangle describe just the first dictionary
// character, which is enough for tests that look at names, heights and handles.
std::string Item(const ListFont& font) {
  return "<Item name=\"" + font.name + "\" height=\"" + std::to_string(font.height) + "\" file=\"" + font.name + ".tga\"" +
         " abc=\"1 2 3\" tcs=\"0 0 1 1\"/>";
}

// Points the configuration at files of a temporary folder for the life of the fixture.
class FontManagerTest : public ::testing::Test {
 protected:
  // The old paths are copied into strings before a test changes them, so the destructor can put
  // them back for tests that run later in the same process.
  FontManagerTest() : m_fontsPath(Cfg().m_pathToFonts.GetText()), m_dictPath(Cfg().m_pathToCharDictionary.GetText()) {}
  ~FontManagerTest() override {
    Cfg().m_pathToFonts.SetValue(m_fontsPath.c_str());
    Cfg().m_pathToCharDictionary.SetValue(m_dictPath.c_str());
  }

  static EngineCfg& Cfg() { return g_Kernel->GetEngineCfg(); }

  // Reuses one file name, so a second call replaces the earlier list on disk. The fonts a manager
  // has already loaded stay in it.
  void WriteList(const std::string& body) {
    m_dir.Write("fonts.xml", body);
    Cfg().m_pathToFonts.SetValue(m_dir.File("fonts.xml").c_str());
  }

  void LoadList(const std::vector<ListFont>& fonts) { LoadList(m_manager, fonts); }
  // The count check needs a manager that holds no fonts yet, because loading appends to the list.
  // A failed ASSERT leaves this helper but not the test that called it.
  void LoadList(FontManager& manager, const std::vector<ListFont>& fonts) {
    std::string body = "<Fonts>";
    for (const ListFont& font : fonts) body += Item(font);
    WriteList(body + "</Fonts>");
    ASSERT_TRUE(manager.LoadFontList());
    ASSERT_EQ(manager.GetFontCount(), static_cast<int32_t>(fonts.size()));
  }

  // Names in handle order, so a comparison also checks the positions.
  static std::vector<std::string> Names(const FontManager& manager) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < manager.GetFontCount(); ++i) names.push_back(manager.GetFontByIndex(i)->GetName().c_str());
    return names;
  }

  TempDir m_dir;
  FakeRenderer m_renderer;
  // Declared after the renderer and therefore destroyed before it; the manager needs a living
  // renderer to release its textures.
  FontManager m_manager{&m_renderer};

 private:
  std::string m_fontsPath;
  std::string m_dictPath;
};

struct MatchCase {
  const char* name;
  std::vector<ListFont> fonts;
  uint32_t viewportWidth;
  const char* request;
  float size;
  // 0 accepts an exact match alone, 1 also rescales a font of the same name, 2 rescales a font of
  // another name if need be.
  int32_t fallback;
  int32_t handle;        // the handle returned
  float sourceHeight;    // of the font the result was made from; 0: no new font
};

// The wanted height is size * viewport width / 1024. In the first row that is 16, so the 20 high
// font beats the 12 high one, and its copy is appended at handle 2. In ExactHeightTakesTheSize it
// is 40 * 512 / 1024 = 20, which handle 1 already has, so nothing is appended. An empty name or a
// zero size finds nothing even at level 2.
const MatchCase kMatchCases[] = {
    {"AboveTheTargetWins", {{"D", 12}, {"D", 20}}, 1024, "D", 16, 1, 2, 20},
    {"NearestAboveWins", {{"D", 12}, {"D", 14}}, 1024, "D", 16, 1, 2, 14},
    {"SmallestAboveWins", {{"D", 30}, {"D", 20}, {"D", 12}}, 1024, "D", 16, 1, 3, 20},
    {"LargestBelowWins", {{"D", 10}, {"D", 12}}, 1024, "D", 16, 1, 2, 12},
    {"ExactHeightTakesTheSize", {{"D", 12}, {"D", 20}}, 512, "D", 40, 0, 1, 0},
    {"ExactOnlyFindsNothing", {{"D", 12}, {"D", 20}}, 1024, "D", 16, 0, -1, 0},
    {"SameNameOnly", {{"A", 12}, {"B", 20}}, 1024, "A", 16, 1, 2, 12},
    {"UnknownNameAtLevel1", {{"A", 12}, {"B", 20}}, 1024, "C", 16, 1, -1, 0},
    {"AnyNameAtLevel2", {{"A", 12}, {"B", 20}}, 1024, "C", 16, 2, 2, 20},
    {"EmptyName", {{"A", 12}}, 1024, "", 12, 2, -1, 0},
    {"ZeroSize", {{"A", 12}}, 1024, "A", 0, 2, -1, 0},
};

TEST_F(FontManagerTest, GetFontFindsTheBestListFont) {
  for (const MatchCase& c : kMatchCases) {
    SCOPED_TRACE(c.name);
    // A new renderer and manager for each row keep the expected handles independent of the copies
    // that earlier rows appended.
    FakeRenderer renderer;
    FontManager manager(&renderer);
    LoadList(manager, c.fonts);
    renderer.SetViewportSize(c.viewportWidth, c.viewportWidth * 3 / 4);
    const int32_t count = manager.GetFontCount();
    EXPECT_EQ(manager.GetFont(c.request, c.size, 1, c.fallback, 0), c.handle);
    const bool appended = c.sourceHeight > 0.0f;
    EXPECT_EQ(manager.GetFontCount(), count + (appended ? 1 : 0));
    // Rows that expect -1 have no font to inspect.
    if (c.handle < 0) continue;
    const Font* font = manager.GetFontByIndex(c.handle);
    ASSERT_NE(font, nullptr);
    EXPECT_FLOAT_EQ(font->GetSize(), c.size) << "an exact hit takes the requested size";
    EXPECT_FLOAT_EQ(font->GetHeight(), c.viewportWidth * c.size / 1024.0f);
    if (appended) {
      // For the first row 16 / 20 = 0.8. Exact hits skip this check because they name no source
      // height.
      EXPECT_FLOAT_EQ(font->GetScale(), font->GetHeight() / c.sourceHeight);
    }
    // Asking again hits the font exactly.
    EXPECT_EQ(manager.GetFont(c.request, c.size, 1, c.fallback, 0), c.handle);
  }
}

TEST_F(FontManagerTest, FontsOfTheRequestedSizeCompeteFirst) {
  LoadList({{"D", 12}, {"D", 20}});
  // A copy of 20 at size 16 (height 16); at width 2048 size 16 means height 32.
  ASSERT_EQ(m_manager.GetFont("D", 16, 1, 1, 0), 2);
  // Doubling the width after the copy was made leaves it at height 16 while size 16 now asks for
  // 32, so the lookup has to make another font.
  m_renderer.SetViewportSize(2048, 1536);
  // The size-16 copy (height 16) is preferred over the size-20 font (height 20) above it.
  const int32_t handle = m_manager.FindFont("D", 16, true, false);
  ASSERT_EQ(handle, 3);
  // The scale carries over from copy to copy: 32 / 16 on top of the 0.8 of the first copy gives
  // 1.6, which is also 32 / 20 measured from the list font.
  EXPECT_FLOAT_EQ(m_manager.GetFontByIndex(handle)->GetScale(), 32.0f / 16.0f * 0.8f);
  EXPECT_EQ(m_manager.GetFontByIndex(-1), nullptr);
  // Handles 0 to 3 exist now, so 4 is the first one past the end.
  EXPECT_EQ(m_manager.GetFontByIndex(4), nullptr);
}

TEST_F(FontManagerTest, GdiFontsAreBuiltOncePerKey) {
  // Kept outside the inner scope, because the count has to be compared after the manager is gone.
  size_t pages = 0;
  {
    FontManager manager(&m_renderer);
    // With kind 0 the fourth argument is the style and becomes part of the key, whereas for list
    // fonts (kind 1) the same position holds the fallback level.
    const int32_t bold = manager.GetFont("Arial", 12, 0, 1, 204);
    ASSERT_EQ(bold, 0);
    EXPECT_EQ(manager.GetFontByIndex(bold)->GetKey(), CStr("Arial_1_204"));
    EXPECT_EQ(manager.GetFont("Arial", 12, 0, 1, 204), bold);
    EXPECT_EQ(manager.GetFont("Arial", 12, 0, 0, 204), 1) << "another style is another font";
    EXPECT_EQ(manager.GetFont("Arial", 0.5f, 0, 0, 204), -1) << "a failed build enters no list";
    EXPECT_EQ(manager.GetFontCount(), 2);
    pages = m_renderer.CallsNamed("AddDynamicTexture").size();
    EXPECT_GT(pages, 0u);
  }
  EXPECT_EQ(m_renderer.Count("ReleaseTexture"), static_cast<int>(pages)) << "the manager releases every page";
  EXPECT_EQ(m_renderer.LiveTextureCount(), 0);
}

TEST_F(FontManagerTest, ValidateFontFollowsTheViewport) {
  LoadList({{"D", 12}});
  // ValidateFont may rewrite its argument. At width 2048 the 12 unit font needs 12 * 2048 / 1024 =
  // 24 pixels, so a copy is appended and the handle moves from 0 to 1.
  int32_t handle = 0;
  EXPECT_TRUE(m_manager.ValidateFont(handle));
  EXPECT_EQ(handle, 0);
  m_renderer.SetViewportSize(2048, 1536);
  EXPECT_TRUE(m_manager.ValidateFont(handle));
  ASSERT_EQ(handle, 1);
  EXPECT_FLOAT_EQ(m_manager.GetFontByIndex(handle)->GetHeight(), 24.0f);
  EXPECT_TRUE(m_manager.ValidateFont(handle));
  EXPECT_EQ(handle, 1) << "valid at the new width";
  // A handle outside the list is refused and left as it was.
  int32_t outside = 7;
  EXPECT_FALSE(m_manager.ValidateFont(outside));
  EXPECT_EQ(outside, 7);
}

struct PlaceCase {
  const char* name;
  int fontCount;
  int32_t from;
  int32_t to;
  std::vector<std::string> names;  // after the move
  int32_t copyAt;                  // where a new copy of from lands; -1 none
};

// A move to a lower handle swaps the two fonts; a move to a higher one copies. In CopyIntoTheList
// the copy of F1 takes slot 3 and the displaced F3 goes to the end. In CopiesFillTheGap the target
// 4 lies past a list of two, so slots 2, 3 and 4 are filled with copies of F0. Equal, negative,
// unknown or huge handles change nothing.
const PlaceCase kPlaceCases[] = {
    {"SwapDownward", 5, 3, 1, {"F0", "F3", "F2", "F1", "F4"}, -1},
    {"CopyPastTheEnd", 3, 1, 3, {"F0", "F1", "F2", "F1"}, 3},
    {"CopyIntoTheList", 5, 1, 3, {"F0", "F1", "F2", "F1", "F4", "F3"}, 3},
    {"CopiesFillTheGap", 2, 0, 4, {"F0", "F1", "F0", "F0", "F0"}, 4},
    {"SameHandle", 3, 1, 1, {"F0", "F1", "F2"}, -1},
    {"FromOutside", 3, 5, 1, {"F0", "F1", "F2"}, -1},
    {"NegativeTarget", 3, 2, -1, {"F0", "F1", "F2"}, -1},
    {"TargetBeyondAnyList", 3, 1, 1 << 30, {"F0", "F1", "F2"}, -1},
};

TEST_F(FontManagerTest, PlaceFontAtMovesOrCopies) {
  for (const PlaceCase& c : kPlaceCases) {
    SCOPED_TRACE(c.name);
    FontManager manager(&m_renderer);
    std::vector<ListFont> fonts;
    for (int i = 0; i < c.fontCount; ++i) fonts.push_back({"F" + std::to_string(i), 10.0f + i});
    LoadList(manager, fonts);
    // Taken before the move, so that the later comparison proves the same object is still at from.
    // It is null in the FromOutside row, which leaves the loop before using it.
    const Font* original = manager.GetFontByIndex(c.from);
    manager.PlaceFontAt(c.from, c.to);
    EXPECT_EQ(Names(manager), c.names);
    if (c.copyAt < 0) continue;
    const Font* copy = manager.GetFontByIndex(c.copyAt);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(original, nullptr);
    EXPECT_NE(copy, original);
    EXPECT_EQ(manager.GetFontByIndex(c.from), original) << "the font at from stays";
    EXPECT_EQ(copy->GetTextures(), original->GetTextures()) << "the copy shares the pages";
  }
}

TEST_F(FontManagerTest, LoadFontListReportsEveryFailure) {
  {
    // Each block has its own capture, so a message from an earlier load cannot satisfy a later
    // check.
    LogCapture log;
    WriteList("<Fonts>" + Item({"A", 12}) + "<Item name=\"B\" height=\"-1\" file=\"b.tga\"/>" + Item({"C", 14}) +
              "<Other/></Fonts>");
    EXPECT_FALSE(m_manager.LoadFontList());
    EXPECT_EQ(Names(m_manager), (std::vector<std::string>{"A", "C"})) << "a bad item does not stop the others";
    EXPECT_TRUE(log.Contains("Font B: fail to create from xml - height is not valid"));
    EXPECT_TRUE(log.Contains("FontManager: error while loading fonts"));
  }
  {
    LogCapture log;
    WriteList("<Fonts>" + Item({"E", 12}) + "</Fonts>");
    EXPECT_TRUE(m_manager.LoadFontList());
    EXPECT_TRUE(log.Contains("FontManager: fonts are loaded successfully"));
  }
  {
    LogCapture log;
    WriteList("<NotFonts/>");
    EXPECT_FALSE(m_manager.LoadFontList());
    EXPECT_TRUE(log.Contains("FontManager: error while loading fonts"));
  }
  {
    LogCapture log;
    const std::string missing = m_dir.File("missing.xml");
    Cfg().m_pathToFonts.SetValue(missing.c_str());
    EXPECT_FALSE(m_manager.LoadFontList());
    EXPECT_TRUE(log.Contains("cannot load " + missing + " err: ReadXmlFile: Cannot open file " + missing));
  }
  {
    // Without a dictionary file the default characters stay and the list still loads.
    LogCapture log;
    const std::string missing = m_dir.File("nodict.xml");
    Cfg().m_pathToCharDictionary.SetValue(missing.c_str());
    WriteList("<Fonts>" + Item({"G", 12}) + "</Fonts>");
    const int32_t before = m_manager.GetFontCount();
    // Load reports false for the missing dictionary, yet the list is still read, as the count
    // growing by one shows.
    EXPECT_FALSE(m_manager.Load());
    EXPECT_EQ(m_manager.GetFontCount(), before + 1);
    EXPECT_TRUE(log.Contains("FontManager: cannot load char dictionary from file " + missing +
                             "; use default ascii instead"));
  }
}

// The sample fonts of the game's data cover every character of the sample dictionary.
TEST_F(FontManagerTest, SampleFontsCoverTheSampleDictionary) {
  // Reads the real data of the source tree instead of the temporary folder.
  const std::filesystem::path data = std::filesystem::path(VISKORD_SOURCE_DIR) / "data/if/fonts";
  Cfg().m_pathToFonts.SetValue((data / "fonts.xml").c_str());
  Cfg().m_pathToCharDictionary.SetValue((data / "charDictionary.xml").c_str());
  LogCapture log;
  ASSERT_TRUE(m_manager.Load());
  ASSERT_EQ(m_manager.GetFontCount(), 2);
  const CStrW& chars = GetCharDictionary().GetChars();
  EXPECT_GT(chars.length(), 224);
  for (int32_t handle = 0; handle < 2; ++handle) {
    const Font* font = m_manager.GetFontByIndex(handle);
    EXPECT_EQ(font->GetName(), CStr("Default"));
    for (int i = 0; i < chars.length(); ++i) {
      // Page -1 would mean that the font has no glyph for this character.
      ASSERT_GE(font->GetGlyphTexCoords(chars[i]).page, 0) << "font " << handle << " char " << i;
    }
    EXPECT_GT(font->GetCharWidth(u'W'), font->GetCharWidth(u'i'));
  }
  EXPECT_FLOAT_EQ(m_manager.GetFontByIndex(0)->GetHeight(), 12.0f);
  EXPECT_FLOAT_EQ(m_manager.GetFontByIndex(1)->GetHeight(), 20.0f);

  // Loading the dictionary again appends its characters again; their later records never win.
  const int firstLength = chars.length();
  ASSERT_TRUE(GetCharDictionary().Load((data / "charDictionary.xml").c_str()));
  const int length = GetCharDictionary().GetChars().length();
  ASSERT_GT(length, firstLength);
  // The last character of the second load, so it stands at two positions of the dictionary.
  const char16_t repeated = GetCharDictionary().GetChars()[length - 1];
  std::string abc;
  // The a value of each triple is its own position, which lets the check below tell which record
  // was used.
  for (int i = 0; i < length; ++i) abc += std::to_string(i) + " 0 0 ";
  WriteList("<Fonts><Item name=\"Dup\" height=\"12\" file=\"d.tga\" abc=\"" + abc + "\"/></Fonts>");
  ASSERT_TRUE(m_manager.LoadFontList());
  const Font* dup = m_manager.GetFontByIndex(m_manager.GetFontCount() - 1);
  // If the dictionary grew from 300 to 376 characters, the repeated one would have records with a
  // = 299 and a = 375, and 299 has to win.
  EXPECT_FLOAT_EQ(dup->GetAbc(repeated).a, static_cast<float>(firstLength - 1));
}

}  // namespace
