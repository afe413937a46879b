/*
 * Checks how an icon table turns the items of data/if/ico/ico.xml into textures and how it fills
 * the global TroopStateIcons. A fake renderer records each texture call, so the tests compare
 * names and counts instead of pictures. A test writes its XML, or leaves it out, serves the data
 * folder and only then builds a table, because the table loads in its constructor. TroopStateIcons
 * is shared by all tables: a table loads the five states when they are unset and leaves them alone
 * otherwise, so the fixture unsets them around each test.
 */
#include "viskor/ui_game/IconTable.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/FakeRenderer.h"
#include "viskor/support/DataFolderTest.h"
#include "viskor/ui_game/TroopStateIcons.h"

namespace {

using testing_support::DataFolderTest;

class IconTableTest : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    // Handles left by an earlier test would make the table skip the set, and the AddTexture counts
    // below would be five short.
    std::fill(std::begin(TroopStateIcons), std::end(TroopStateIcons), rend::INVALID_HANDLE);
  }
  void TearDown() override {
    std::fill(std::begin(TroopStateIcons), std::end(TroopStateIcons), rend::INVALID_HANDLE);
    DataFolderTest::TearDown();
  }

  void WriteIcons(const std::string& items) {
    // The root name matters: items under any other root are not loaded, so that test writes its
    // own file.
    WriteData("data/if/ico/ico.xml", "<?xml version=\"1.0\"?>\n<troops_ico>\n" + items + "</troops_ico>\n");
    ServeData();
  }

  std::string TextureName(rend::TexHandle texture) const {
    const FakeRenderer::Texture* found = m_renderer.FindTexture(texture);
    // An unknown handle gives an empty name, so a missing texture fails a comparison instead of
    // crashing the test.
    return found ? found->name : "";
  }

  FakeRenderer m_renderer;
};

TEST_F(IconTableTest, NamesGiveTheirTwoPicturesExactlyAndNothingElse) {
  WriteIcons(
      "  <Item id=\"Swordsmen\" file=\"a.tga\" file1=\"b.tga\"/>\n"
      "  <Item id=\"Heal\" file=\"heal.tga\"/>\n"
      "  <Item id=\"Blank\" file=\"\" file1=\"blank1.tga\"/>\n"
      "  <Other id=\"Skipped\" file=\"other.tga\"/>\n"
      "  <Item file=\"nameless.tga\"/>\n");
  IconTable table(m_renderer, &RecordBox);

  struct Case {
    const char* name;
    int index;
    const char* texture;  // empty: -1
  };
  // Index 0 is "file" and 1 is "file1"; any other index gives no texture. Names match by exact
  // case, an item without an id is found under the empty name, and elements other than Item are
  // skipped.
  const Case cases[] = {
      {"Swordsmen", 0, "a.tga"}, {"Swordsmen", 1, "b.tga"}, {"Swordsmen", 2, ""},       {"Swordsmen", -1, ""},
      {"swordsmen", 0, ""},      {"SWORDSMEN", 1, ""},      {"Heal", 0, "heal.tga"},    {"Heal", 1, ""},
      {"Blank", 0, ""},          {"Blank", 1, "blank1.tga"}, {"", 0, "nameless.tga"},   {"Skipped", 0, ""},
  };
  for (const Case& c : cases) {
    const rend::TexHandle texture = table.GetTexture(c.name, c.index);
    if (*c.texture) {
      EXPECT_EQ(TextureName(texture), c.texture) << c.name << " " << c.index;
    } else {
      EXPECT_EQ(texture, rend::INVALID_HANDLE) << c.name << " " << c.index;
    }
  }
  // The empty "file" loads nothing: five pictures and the five troop states.
  EXPECT_EQ(m_renderer.Count("AddTexture"), 10);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(IconTableTest, ARepeatedNameKeepsTheSecondAndReleasesBoth) {
  WriteIcons("<Item id=\"Town\" file=\"old.tga\" file1=\"old1.tga\"/><Item id=\"Town\" file=\"new.tga\"/>");
  IconTable table(m_renderer, &RecordBox);
  EXPECT_EQ(TextureName(table.GetTexture("Town", 0)), "new.tga");
  // The second entry replaces the first as a whole: it has no file1, and old1.tga does not show
  // through.
  EXPECT_EQ(table.GetTexture("Town", 1), rend::INVALID_HANDLE);
  EXPECT_EQ(table.Size(), 1u);

  table.Release();
  EXPECT_TRUE(m_renderer.Textures().empty());
  // Three pictures, the replaced entry's two among them, and the five troop states.
  EXPECT_EQ(m_renderer.Count("ReleaseTexture"), 8);
  EXPECT_EQ(table.GetTexture("Town", 0), rend::INVALID_HANDLE);
  for (rend::TexHandle state : TroopStateIcons) EXPECT_EQ(state, rend::INVALID_HANDLE);
}

TEST_F(IconTableTest, TroopStatesLoadOnceInTheirOrderEvenWithoutTheFile) {
  // No ico.xml is written here. A missing file is no error: the table is empty, no box appears and
  // the troop states still load.
  ServeData();
  IconTable table(m_renderer, &RecordBox);
  EXPECT_EQ(table.Size(), 0u);
  std::vector<std::string> loaded;
  for (const FakeRenderer::Call& call : m_renderer.CallsNamed("AddTexture")) loaded.push_back(call.args);
  ASSERT_EQ(loaded.size(), 5u);
  // rfind from position 0 tests how the string begins; the recorded arguments may go on after the
  // name.
  EXPECT_EQ(loaded[0].rfind("data\\if\\ico\\troop\\troop_states\\live.tga", 0), 0u) << loaded[0];
  EXPECT_EQ(loaded[4].rfind("data\\if\\ico\\troop\\troop_states\\elite.tga", 0), 0u) << loaded[4];
  EXPECT_EQ(TextureName(TroopStateIcons[TROOP_STATE_RECRUIT]), "data\\if\\ico\\troop\\troop_states\\recruit.tga");
  EXPECT_EQ(TextureName(TroopStateIcons[TROOP_STATE_DEAD]), "data\\if\\ico\\troop\\troop_states\\dead.tga");

  // A second table while the set is loaded leaves it alone.
  IconTable second(m_renderer, &RecordBox);
  EXPECT_EQ(m_renderer.Count("AddTexture"), 5);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(IconTableTest, ANextTableLoadsTheSetAgainAfterARelease) {
  ServeData();
  {
    IconTable table(m_renderer, &RecordBox);
    table.Release();
  }
  IconTable table(m_renderer, &RecordBox);
  // Five states for the first table and five again for this one, since Release unset the shared
  // handles.
  EXPECT_EQ(m_renderer.Count("AddTexture"), 10);
  EXPECT_GE(TroopStateIcons[TROOP_STATE_LIVE], 0);
}

TEST_F(IconTableTest, AParseErrorShowsItsBoxAndLeavesTheTroopStatesUnset) {
  // The Item is never closed, so the closing root tag does not match and the parser fails.
  WriteData("data/if/ico/ico.xml", "<troops_ico><Item id=\"A\" file=\"a.tga\"></troops_ico>");
  ServeData();
  IconTable table(m_renderer, &RecordBox);
  EXPECT_EQ(table.Load(), 0);
  // One box from the load in the constructor and one from the explicit Load above.
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[0].caption, "error");
  EXPECT_EQ(Boxes()[0].text.rfind("Can't parse: ", 0), 0u) << Boxes()[0].text;
  // Something must follow the prefix: the box also says what went wrong.
  EXPECT_GT(Boxes()[0].text.size(), std::string("Can't parse: ").size());
  EXPECT_EQ(Boxes()[0].style, 1);
  EXPECT_EQ(table.GetTexture("A", 0), rend::INVALID_HANDLE);
  // Only a parse error stops before the troop states; with a missing file or another root they are
  // loaded.
  for (rend::TexHandle state : TroopStateIcons) EXPECT_EQ(state, rend::INVALID_HANDLE);
  EXPECT_EQ(m_renderer.Count("AddTexture"), 0);
}

TEST_F(IconTableTest, AnotherRootLoadsNoEntriesAndSaysNothing) {
  WriteData("data/if/ico/ico.xml", "<icons><Item id=\"A\" file=\"a.tga\"/></icons>");
  ServeData();
  IconTable table(m_renderer, &RecordBox);
  EXPECT_EQ(table.GetTexture("A", 0), rend::INVALID_HANDLE);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_GE(TroopStateIcons[TROOP_STATE_LIVE], 0);
}

}  // namespace
