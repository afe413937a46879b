/*
 * Checks the table that numbers the game's models in the order they are added and answers lookups
 * by name or number. Failed lookups return fallbacks, and some also log or assert, which the tests
 * capture to compare. Display names and named constants are kept beside the models and go with
 * them on Clear. The table also owns the property records of its entries, and serves as the global
 * catalog through which lists of model names are read and written.
 */
#include "Server/gameserver/GModelTable.h"

#include <gtest/gtest.h>

#include "Server/gameserver/GModelProperties.h"
#include "Server/param/ListText.h"
#include "support/EngineTest.h"

namespace {

using testing_support::AssertCapture;
using testing_support::LogCapture;

GModelEntry Entry(const char* name, const char* cls = "GObj") {
  GModelEntry entry;
  entry.ModelName = name;
  entry.Class = cls;
  return entry;
}

// Counts the records deleted, to show the table owns them.
struct CountedRecord : GModelProperties {
  // The counter is only pointed to, so it must outlive the table that deletes the record.
  explicit CountedRecord(int* deaths) : m_deaths(deaths) {}
  ~CountedRecord() override { ++*m_deaths; }
  int* m_deaths;
};

TEST(GModelTable, NamesLookUpCaseSensitivelyInLoadOrder) {
  GModelTable table;
  table.AddModel(Entry("A"));
  table.AddModel(Entry("B", "GUnit"));
  // A second "B" is accepted under number 2, but lookup by name stops at the first, number 1,
  // whose class is GUnit.
  table.AddModel(Entry("B", "GTroop"));
  LogCapture log;
  EXPECT_EQ(table.GetModelNum("B"), 1);
  EXPECT_EQ(table.GetModelNum("A"), 0);
  EXPECT_TRUE(log.Messages().empty());
  EXPECT_EQ(table.GetModelNum("b"), -1);
  EXPECT_EQ(log.Messages(), std::vector<std::string>{"Error: No model <b> registered"});
  EXPECT_EQ(table.GetClassName(1), CStr("GUnit"));
}

TEST(GModelTable, NumbersOutOfRangeGiveTheFallbacks) {
  GModelTable table;
  GModelEntry a = Entry("A");
  a.MatrixIndex = 3;
  table.AddModel(a);
  table.AddModel(Entry("B"));
  EXPECT_EQ(table.GetModelName(1), CStr("B"));
  EXPECT_EQ(table.GetModelName(2), CStr("Unknown"));
  // -1 turns into the largest unsigned number, so it falls out of range like any number past the
  // end.
  EXPECT_EQ(table.GetModelName(static_cast<uint32_t>(-1)), CStr("Unknown"));
  EXPECT_EQ(table.GetMatrixIndex(0), 3);
  EXPECT_EQ(table.GetMatrixIndex(2), 0xFFFF);

  // The capture records failed asserts so the test can go on to the returned fallbacks. The number
  // -1 is covered by the same single comparison, because the cast to unsigned makes it larger than
  // any size.
  AssertCapture asserts;
  EXPECT_EQ(table.GetClassName(-1), CStr());
  EXPECT_EQ(table.GetClassName(2), CStr());
  EXPECT_EQ(table.GetModel(5).ModelName, CStr());
  EXPECT_EQ(asserts.Expressions(), (std::vector<std::string>{"m_Models.size() > (uint)modelNum",
                                                             "m_Models.size() > (uint)modelNum",
                                                             "m_Models.size() > modelNum"}));
}

TEST(GModelTable, DisplayNamesFallBackToTheModelName) {
  GModelTable table;
  table.AddModel(Entry("Knight"));
  table.AddModel(Entry("Archer"));
  table.SetDisplayName("Knight", u"Рыцарь");
  table.SetDisplayName("Archer", CStrW());
  EXPECT_EQ(table.GetDisplayName("Knight"), CStrW(u"Рыцарь"));
  // "Wolf" is not a model here, and its own name comes back as wide text.
  EXPECT_EQ(table.GetDisplayName("Wolf"), CStrW(u"Wolf"));
  // An empty display text counts as none.
  EXPECT_EQ(table.GetDisplayName("Archer"), CStrW(u"Archer"));
  EXPECT_EQ(table.GetDisplayNameByNum(0), CStrW(u"Рыцарь"));
  EXPECT_EQ(table.GetDisplayNameByNum(1), CStrW(u"Archer"));
}

TEST(GModelTable, ConstantsAndTheirNamesRoundTrip) {
  GModelTable table;
  table.DefineGameConstants();
  const std::pair<const char*, int32_t> types[] = {
      {"TYPE_DECOR", 0x1},   {"TYPE_ORC", 0x2},      {"TYPE_MAN", 0x4},      {"TYPE_ELF", 0x8},
      {"TYPE_GOBLIN", 0x10}, {"TYPE_DWARF", 0x20},   {"TYPE_UNDEAD", 0x40},  {"TYPE_ANIMAL", 0x80},
      {"TYPE_CHAOS", 0x100}, {"TYPE_ENERGY", 0x200}, {"TYPE_NATURE", 0x400},
  };
  for (const auto& [name, value] : types) {
    EXPECT_EQ(table.FindConstant(name), value) << name;
    EXPECT_EQ(table.GetConstantName(value), CStr(name));
  }
  EXPECT_EQ(table.FindGroup("GROUP_CAVALERY"), 0x4000);
  EXPECT_EQ(table.FindGroup("GROUP_MECHANICAL"), 0x8000);
  EXPECT_EQ(table.FindProfession("PROF_MAGE"), 0x80000);
  EXPECT_EQ(table.FindProfession("PROF_CIVILIAN"), 0x10000);
  // The three families are apart.
  EXPECT_EQ(table.FindGroup("TYPE_ORC"), 0);
  EXPECT_EQ(table.FindConstant("GROUP_FLY"), 0);
  EXPECT_EQ(table.FindConstant("TYPE_TROLL"), 0);
  // Names are found by the whole value, not bit by bit: 0x3 joins the bits of TYPE_DECOR and
  // TYPE_ORC but has no name of its own.
  EXPECT_EQ(table.GetConstantName(0x3), CStr("Undefined"));
}

TEST(GModelTable, RedefiningAConstantKeepsOneEntry) {
  GModelTable table;
  table.SetConstant("TYPE_ORC", 0x2);
  table.SetConstant("TYPE_ELF", 0x8);
  table.SetConstant("TYPE_ORC", 0x40);
  EXPECT_EQ(table.FindConstant("TYPE_ORC"), 0x40);
  EXPECT_EQ(table.GetConstantName(0x40), CStr("TYPE_ORC"));
  // The new value replaces the old one, so 0x2 no longer leads to a name.
  EXPECT_EQ(table.GetConstantName(0x2), CStr("Undefined"));
}

TEST(GModelTable, ClearDeletesEveryRecordOnceAndForgetsTheModels) {
  // Declared outside the inner block so that it is still there when the table's destructor deletes
  // the last record.
  int deaths = 0;
  {
    GModelTable table;
    table.DefineGameConstants();
    GModelEntry a = Entry("A");
    a.Properties = new CountedRecord(&deaths);
    table.AddModel(a);
    table.AddModel(Entry("B"));
    table.SetDisplayName("A", u"Ay");
    table.Clear();
    EXPECT_EQ(deaths, 1);
    LogCapture log;
    EXPECT_EQ(table.GetModelNum("A"), -1);
    EXPECT_EQ(table.GetModelCount(), 0);
    // Clear drops the constants too, so DefineGameConstants has to be called again before a
    // cleared table can resolve them.
    EXPECT_EQ(table.FindConstant("TYPE_MAN"), 0);
    EXPECT_EQ(table.FindGroup("GROUP_FLY"), 0);
    EXPECT_EQ(table.GetDisplayName("A"), CStrW(u"A"));

    // The table can be filled again after Clear. This record is left for the destructor, which
    // brings the count from 1 to 2.
    GModelEntry c = Entry("C");
    c.Properties = new CountedRecord(&deaths);
    table.AddModel(c);
  }
  // The table deletes the records it still holds when it goes.
  EXPECT_EQ(deaths, 2);
}

// The model table is the game's model catalog: the list texts of model numbers go through it.
TEST(GModelTable, ServesTheModelNumberListsAsTheCatalog) {
  GModelTable table;
  table.AddModel(Entry("Sword"));
  table.AddModel(Entry("Shield"));
  // The catalog is a global pointer and the table is local, so the old value is put back before
  // the table goes.
  IModelCatalog* previous = g_ModelCatalog;
  g_ModelCatalog = &table;
  std::vector<int32_t> numbers;
  ParseModelNumList("Shield Axe Sword", numbers);
  // Numbers follow the order of the text, and the unknown "Axe" is skipped.
  EXPECT_EQ(numbers, (std::vector<int32_t>{1, 0}));
  // Number 7 is out of range and adds nothing. A space follows each name, including the last.
  EXPECT_EQ(FormatModelNumList({0, 1, 7}), CStr("Sword Shield "));
  g_ModelCatalog = previous;
}

}  // namespace
