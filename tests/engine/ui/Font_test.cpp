/*
 * Checks that a font reads its description from an XML item, rejects bad fields without keeping
 * anything, and makes scaled copies that share texture pages. Test items go through a real file
 * and the engine's XML reader before they reach the font. The fake renderer hands out textures of
 * a chosen size and counts the live ones, so a leaked or doubly released page shows up as a wrong
 * count. Glyph records carry no character code: they follow the order of the process-wide
 * dictionary, and the helpers look characters up by position.
 */
#include "engine/ui/Font.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/XmlDocument.h"
#include "engine/ui/TCharDictionary.h"
#include "support/EngineTest.h"
#include "support/FakeRenderer.h"

namespace {

using testing_support::LogCapture;
using testing_support::TempDir;

// One "Item" element parsed from its attributes; the document lives as long as the item.
class XmlItem {
 public:
  // One node object serves as a cursor: it is first placed on the root and then moved to its own
  // child. The attributes are pasted in as raw text and no step is checked, so they must form
  // valid XML.
  explicit XmlItem(const std::string& attributes) {
    m_dir.Write("fonts.xml", "<Fonts><Item " + attributes + "/></Fonts>");
    m_document = ReadXmlFile(m_dir.File("fonts.xml").c_str(), nullptr);
    m_node = m_document->CreateNode(XML_NONE, nullptr);
    m_document->FirstChild(m_node.get(), "Fonts");
    m_node->FirstChild(m_node.get(), "Item");
  }
  // Lets go of the node before the document it was read from.
  ~XmlItem() { m_node = nullptr; }
  XmlItem(const XmlItem&) = delete;
  XmlItem& operator=(const XmlItem&) = delete;
  const XmlNode* Node() const { return m_node.get(); }

 private:
  TempDir m_dir;
  ref_ptr<XmlDocument> m_document;
  ref_ptr<XmlNode> m_node;
};

// The position must lie inside the dictionary; it is not checked here.
char16_t DictChar(int position) { return GetCharDictionary().GetChars()[position]; }

// The blank after each group keeps the last number of one apart from the first of the next.
std::string Repeat(const std::string& group, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += group + " ";
  return out;
}

// "{DICT}" and "{DICT+1}" stand for abc triples of every dictionary character, and one more.
std::string WithDictionaryAbc(std::string attributes) {
  // The length is read at run time, because another test in the same process may have extended the
  // dictionary.
  const int length = GetCharDictionary().GetChars().length();
  for (const auto& [mark, count] : {std::pair<std::string, int>{"{DICT}", length}, {"{DICT+1}", length + 1}}) {
    // The closing brace is part of the mark, so the search for the plain one does not hit the one
    // with +1.
    const size_t at = attributes.find(mark);
    if (at != std::string::npos) attributes.replace(at, mark.size(), Repeat("1 2 3", count));
  }
  return attributes;
}

struct XmlCase {
  const char* name;
  std::string attributes;
  bool loads;
  const char* log;
  int pagesAlive;  // textures the renderer still holds afterwards
};

// The prefix of the message shows how far creation got: "Font F" while the height is not accepted,
// "Font F_12.000" afterwards. BadTexture fails on its second file, so the page already loaded has
// to be released. In TcsPageEqualToPageCount the second group of five names page 2, while two
// files allow pages 0 and 1. Without a version the groups have four numbers, so five are refused.
const XmlCase kXmlCases[] = {
    {"Loads", R"(name="F" height="12" file="a.tga" abc="1 2 3" tcs="0 0 1 1")", true, "Font F_12.000 was loaded successfully", 1},
    {"NoName", R"(height="12" file="a.tga")", false, "Font unknown: fail to create from xml - name was not specified", 0},
    {"ZeroHeight", R"(name="F" height="0" file="a.tga")", false, "Font F: fail to create from xml - height is not valid", 0},
    {"NoHeight", R"(name="F" file="a.tga")", false, "Font F: fail to create from xml - height is not valid", 0},
    {"NoFiles", R"(name="F" height="12.5" file="  ")", false,
     "Font F_12.500: fail to create from xml - texture files were not specified", 0},
    {"BadTexture", R"(name="F" height="12" file="a.tga bad.tga")", false,
     "Font F_12.000: fail to create from xml - invalid texture", 0},
    {"SevenAbcNumbers", R"(name="F" height="12" file="a.tga" abc="1 2 3 4 5 6 7")", false,
     "Font F_12.000: fail to create from xml - invalid abc field", 0},
    {"AbcBeyondTheDictionary", R"(name="F" height="12" file="a.tga" abc="{DICT+1}")", false,
     "Font F_12.000: fail to create from xml - invalid abc field", 0},
    {"AbcForTheWholeDictionary", R"(name="F" height="12" file="a.tga" abc="{DICT}")", true,
     "Font F_12.000 was loaded successfully", 1},
    {"TcsNotAMultipleOfFour", R"(name="F" height="12" file="a.tga" tcs="0 0 1 1 0")", false,
     "Font F_12.000: fail to create from xml - invalid tcs field", 0},
    {"TcsPageEqualToPageCount", R"(name="F" height="12" version="2.0" file="a.tga b.tga" tcs="0 0 0 1 1 2 0 0 1 1")",
     false, "Font F_12.000: fail to create from xml - invalid texture id in tcs field", 0},
    {"TcsPageNegative", R"(name="F" height="12" version="2" file="a.tga" tcs="-1 0 0 1 1")", false,
     "Font F_12.000: fail to create from xml - invalid texture id in tcs field", 0},
};

TEST(FontTest, CreateFromXmlChecksEveryField) {
  for (const XmlCase& c : kXmlCases) {
    SCOPED_TRACE(c.name);
    FakeRenderer renderer;
    // Has to be set before the font asks for its textures.
    renderer.FailTexture("bad.tga");
    LogCapture log;
    {
      XmlItem item(WithDictionaryAbc(c.attributes));
      // Lives in the inner block, so its destructor has run by the time the last count is checked.
      Font font(&renderer);
      EXPECT_EQ(font.CreateFromXml(item.Node()), c.loads);
      EXPECT_TRUE(log.Contains(c.log)) << c.log;
      EXPECT_EQ(renderer.LiveTextureCount(), c.pagesAlive);
      if (!c.loads) {
        // Fields read before the failing one must not stay behind in a rejected font.
        EXPECT_TRUE(font.GetTextures().empty());
        EXPECT_TRUE(font.GetAbcMap().empty());
        EXPECT_TRUE(font.GetTexCoordsMap().empty());
      }
    }
    EXPECT_EQ(renderer.LiveTextureCount(), 0) << "the font releases its pages";
  }
}

TEST(FontTest, ReadsGlyphRecordsByDictionaryPosition) {
  FakeRenderer renderer;
  renderer.SetDefaultTextureSize(128, 64);
  // Version 1.0: groups of four, all on page 0.
  XmlItem v1(R"(name="V1" height="20" file="a.tga" abc="1 2 3 4 5 6" tcs="0 0 .5 .25 .5 .25 1 1")");
  Font first(&renderer);
  ASSERT_TRUE(first.CreateFromXml(v1.Node()));
  EXPECT_EQ(renderer.CallsNamed("AddTexture").at(0).args, "a.tga,4");
  EXPECT_EQ(renderer.CallsNamed("SetTextureParameter").at(0).args, "0,0,2");
  const GlyphTexCoords second = first.GetGlyphTexCoords(DictChar(1));
  EXPECT_EQ(second.page, 0);
  EXPECT_FLOAT_EQ(second.left, 0.5f);
  EXPECT_FLOAT_EQ(second.bottom, 1.0f);
  EXPECT_EQ(first.GetGlyphTexCoords(DictChar(2)).page, -1) << "the lists may cover fewer characters";
  // The advance is a + b + c of the second triple: 4 + 5 + 6 = 15.
  EXPECT_FLOAT_EQ(first.GetCharWidth(DictChar(1)), 15.0f);
  EXPECT_FLOAT_EQ(first.GetCharWidth(DictChar(2)), 0.0f);
  // The first rectangle spans 0.5 by 0.25 of a 128 by 64 page, which is 64 by 16 pixels.
  EXPECT_FLOAT_EQ(first.GetGlyphSize(DictChar(0)).x, 64.0f);
  EXPECT_FLOAT_EQ(first.GetGlyphSize(DictChar(0)).y, 16.0f);
  EXPECT_FLOAT_EQ(first.GetGlyphSize(DictChar(5)).x, 0.0f);
  EXPECT_FLOAT_EQ(first.GetTextureSize().x, 128.0f);
  EXPECT_FLOAT_EQ(first.GetSize(), 20.0f);
  EXPECT_FLOAT_EQ(first.GetScale(), 1.0f);
  EXPECT_FLOAT_EQ(first.GetPixelsPerUnit(), 1.0f);
  EXPECT_EQ(first.GetKind(), Font::KIND_LIST);
  // The key of a list font is its bare name, without the style that a built font adds.
  EXPECT_EQ(first.GetKey(), CStr("V1"));

  // Version 2.0: groups of five with the page first, truncated toward zero.
  XmlItem v2(R"(name="V2" height="20" version="2.0" file="a.tga b.tga" tcs="1.9 0 0 .5 .5 -0.5 .5 .5 1 1")");
  Font second2(&renderer);
  ASSERT_TRUE(second2.CreateFromXml(v2.Node()));
  // 1.9 is cut to page 1 and -0.5 to page 0, so the second passes the range check although its
  // text is negative.
  EXPECT_EQ(second2.GetGlyphTexCoords(DictChar(0)).page, 1);
  EXPECT_EQ(second2.GetGlyphTexCoords(DictChar(1)).page, 0);
  EXPECT_EQ(second2.GetTextures().size(), 2u);

  Font empty(&renderer);
  EXPECT_FALSE(empty.CreateFromXml(nullptr));
  // A font that was never filled answers with zeros.
  EXPECT_FLOAT_EQ(empty.GetPixelsPerUnit(), 0.0f);
  EXPECT_FLOAT_EQ(empty.GetTextureSize().x, 0.0f);
}

TEST(FontTest, ScaledCopySharesPagesAndScalesMetrics) {
  FakeRenderer renderer;
  renderer.SetDefaultTextureSize(100, 50);
  // Held by pointer so that the test can destroy the source while its copies live on.
  auto source = std::make_unique<Font>(&renderer);
  XmlItem item(R"(name="S" height="20" file="a.tga b.tga" abc="1 2 3" tcs="0 0 .5 .5")");
  ASSERT_TRUE(source->CreateFromXml(item.Node()));

  Font copy(&renderer);
  // Size 16 at the default viewport is 16 pixels, and 16 / 20 gives the scale 0.8. The abc triple
  // 1 2 3 becomes 0.8, 1.6, 2.4, and a glyph half of a 100 pixel page wide becomes 50 * 0.8 = 40.
  ASSERT_TRUE(copy.CreateScaled(source.get(), 16.0f));
  // One reference for each of the two pages; no texture is loaded again.
  EXPECT_EQ(renderer.Count("ReferenceTexture"), 2);
  EXPECT_EQ(copy.GetTextures(), source->GetTextures());
  EXPECT_EQ(copy.GetName(), CStr("S"));
  EXPECT_FLOAT_EQ(copy.GetHeight(), 16.0f);
  EXPECT_FLOAT_EQ(copy.GetSize(), 16.0f);
  EXPECT_FLOAT_EQ(copy.GetScale(), 0.8f);
  const GlyphAbc abc = copy.GetAbc(DictChar(0));
  EXPECT_FLOAT_EQ(abc.a, 0.8f);
  EXPECT_FLOAT_EQ(abc.b, 1.6f);
  EXPECT_FLOAT_EQ(abc.c, 2.4f);
  EXPECT_FLOAT_EQ(copy.GetGlyphSize(DictChar(0)).x, 40.0f);

  // A copy of a copy keeps scaling from the original texture pixels.
  renderer.SetViewportSize(512, 384);
  Font copy2(&renderer);
  ASSERT_TRUE(copy2.CreateScaled(&copy, 16.0f));
  EXPECT_FLOAT_EQ(copy2.GetHeight(), 8.0f);
  // Half the viewport width halves the height to 8. Relative to the first copy that is 0.5, times
  // its 0.8 gives 0.4, the same as 8 / 20 from the original.
  EXPECT_FLOAT_EQ(copy2.GetScale(), 0.4f);

  source.reset();
  EXPECT_EQ(renderer.LiveTextureCount(), 2) << "the copies still hold the pages";
  // Released by hand, because both copies stay in scope until the test ends and the count is
  // wanted now.
  copy.ReleaseGlyphs();
  copy2.ReleaseGlyphs();
  EXPECT_EQ(renderer.LiveTextureCount(), 0);

  Font fresh(&renderer);
  Font target(&renderer);
  EXPECT_FALSE(target.CreateScaled(nullptr, 16.0f));
  EXPECT_FALSE(target.CreateScaled(&fresh, 16.0f)) << "a source without name and size";
}

}  // namespace
