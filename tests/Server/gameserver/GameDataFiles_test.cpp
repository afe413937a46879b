/*
 * Checks how the server's XML data files fill the model table, the game rules, the display names
 * and the perk table. Each test writes a small file into a temporary folder, runs a loader over
 * the fixture's tables, then compares the tables and, in many cases, the exact log lines. Stub
 * services stand in for the engine's visuals and the AI's decision matrices. A factory registered
 * for the class GUnit yields records that note when they were loaded and resolved. Much of the
 * checking concerns how far an error reaches: one model, the rest of a folder or a whole file.
 */
#include "Server/gameserver/GameDataFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Server/gameserver/GModelProperties.h"
#include "Server/gameserver/GModelTable.h"
#include "Server/gameserver/GameRules.h"
#include "Server/param/GPerkTable.h"
#include "Server/support/StubAIServices.h"
#include "Server/support/StubServerEngine.h"
#include "core/XmlDocument.h"
#include "support/EngineTest.h"

namespace {

using testing_support::LogCapture;
using testing_support::TempDir;

// A record that keeps what its model element held and when it was asked to resolve names.
struct UnitRecord : GModelProperties {
  void LoadFromXML(XmlDocument* document, XmlNode* element) override {
    ref_ptr<XmlNode> properties = document->CreateNode(XML_NONE, nullptr);
    if (element->FirstChild(properties.get(), "Properties")) Weapon = properties->GetAttribute("Weapon");
    // Copied during the load so that a test can tell whether the number was already set at that
    // moment, not merely afterwards.
    ModelNumAtLoad = m_ModelNum;
  }
  // Counts calls instead of setting a flag, so a second resolve of the same record would show.
  void ResolveModelNames() override { ++Resolved; }
  // A unit without a weapon cannot fight.
  bool IsUsable() const override { return Weapon != "none"; }
  std::string Weapon;
  // Model numbers start at 0, so -1 means that LoadFromXML has not run.
  int32_t ModelNumAtLoad = -1;
  int Resolved = 0;
};

// The tables live in the fixture and each loader only points to them, so results stay readable
// after the loader is gone. A test that needs other tables builds its own GameDataFiles.
class GameData : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order matters: a visual's engine id is its base plus its position in the list, so Tree
    // is kStaticModelBase + 1 and Soldier is kAnimatedModelBase.
    m_engine.StaticModels = {"Rock", "Tree", "House"};
    m_engine.AnimatedModels = {"Soldier"};
    m_models.DefineGameConstants();
    // The registry outlasts a single test, so the factory that was there before is kept for
    // TearDown to put back. The cast makes the lambda return the base pointer; without it the
    // return type would be UnitRecord*.
    m_previous = RegisterModelProperties("GUnit", [] { return static_cast<GModelProperties*>(new UnitRecord()); });
  }
  void TearDown() override { RegisterModelProperties("GUnit", m_previous); }

  // The file's absolute path.
  std::string Write(const std::string& name, const std::string& text) {
    m_dir.Write(name, text);
    return m_dir.File(name);
  }
  GameDataFiles Files() { return GameDataFiles({&m_models, &m_rules, &m_objectNames, &m_perks}); }
  // Lists names by model number, so a position in the result is that model's number and a skipped
  // model leaves no gap.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (int32_t i = 0; i < m_models.GetModelCount(); ++i) names.push_back(m_models.GetModelName(i).c_str());
    return names;
  }

  // Declared first, so it is built before the tables and destroyed after them. It is never passed
  // to a loader; it takes effect by existing.
  StubServerEngine m_engine;
  GModelTable m_models;
  GameRules m_rules;
  DisplayNameTable m_objectNames;
  GPerkTable m_perks;
  TempDir m_dir;
  ModelPropertiesFactory m_previous = nullptr;
};

// Numbers run depth first: A is 0, B in the outer folder 1, C in the inner folder 2, then D back
// in the outer folder 3, and E 4. Folders and XML comments use up no number. Elements other than
// Folder count as models whatever their tag, here both Model and Unit.
TEST_F(GameData, NestedFoldersNumberModelsInDocumentOrder) {
  const std::string path = Write("models.xml",
                                 "<Models>"
                                 "  <Model ModelName=\"A\" ModelFile=\"Rock\" Type=\"TYPE_DECOR\" Class=\"GObj\" />"
                                 "  <Folder Name=\"outer\">"
                                 "    <Model ModelName=\"B\" ModelFile=\"tree\" Type=\"TYPE_NATURE\" Class=\"GObj\" />"
                                 "    <Folder Name=\"inner\">"
                                 "      <Unit ModelName=\"C\" ModelFile=\"Soldier\" Type=\"TYPE_MAN\" Class=\"GUnit\""
                                 "            Scale=\"1.5\" ShowModel=\"3\"><Properties Weapon=\"sword\" /></Unit>"
                                 "    </Folder>"
                                 "    <!-- a comment is no model -->"
                                 "    <Model ModelName=\"D\" ModelFile=\"House\" Type=\"TYPE_DECOR\" />"
                                 "  </Folder>"
                                 "  <Model ModelName=\"E\" ModelFile=\"House\" Type=\"TYPE_ORC\" Class=\"GArmy\" />"
                                 "</Models>");
  LogCapture log;
  Files().LoadModels(path.c_str());
  EXPECT_TRUE(log.Messages().empty());
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "D", "E"}));

  const GModelEntry& c = m_models.GetModel(2);
  EXPECT_EQ(c.EngineModelID, ServerEngineServices::kAnimatedModelBase);
  EXPECT_EQ(c.ModelFile, CStr("Soldier"));
  EXPECT_EQ(c.Scale, 1.5f);
  EXPECT_EQ(c.ShowModel, 3);
  EXPECT_EQ(c.TypeBits, 0x4);
  EXPECT_EQ(c.Class, CStr("GUnit"));
  // The cast succeeds only if the record came from the factory registered in SetUp. The assertion
  // after it ends the test before a null pointer is used.
  auto* record = dynamic_cast<UnitRecord*>(c.Properties);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->m_ModelNum, 2);
  // The record has its number before its XML is read, so LoadFromXML may rely on m_ModelNum.
  EXPECT_EQ(record->ModelNumAtLoad, 2);
  EXPECT_EQ(record->Weapon, "sword");
  // Names are resolved once per record, even for a model two folders deep.
  EXPECT_EQ(record->Resolved, 1);

  const GModelEntry& b = m_models.GetModel(1);
  // The file says tree and the engine lists Tree: visuals are found without regard to case.
  EXPECT_EQ(b.EngineModelID, ServerEngineServices::kStaticModelBase + 1);
  // No Scale and no ShowModel read as 0.
  EXPECT_EQ(b.Scale, 0.0f);
  EXPECT_EQ(b.ShowModel, 0);
  EXPECT_EQ(b.MatrixIndex, GModelEntry::kNoMatrix);
  // GObj models get the base record, classes without a factory none.
  ASSERT_NE(b.Properties, nullptr);
  EXPECT_EQ(b.Properties->m_ModelNum, 1);
  // D names no class and E names one that has no factory. Neither gets a record, neither is an
  // error, and E keeps its class name.
  EXPECT_EQ(m_models.GetModel(3).Properties, nullptr);
  EXPECT_EQ(m_models.GetModel(4).Properties, nullptr);
  EXPECT_EQ(m_models.GetModel(4).Class, CStr("GArmy"));
}

TEST_F(GameData, AnUnknownVisualSkipsItsModelAlone) {
  // Leaves the static visuals as the only ones. Phantom is in neither list, so the lookup fails
  // and Ghost is dropped; C then takes number 1.
  m_engine.AnimatedModels.clear();
  const std::string path = Write("models.xml",
                                 "<Models>"
                                 "  <M ModelName=\"A\" ModelFile=\"Rock\" Type=\"TYPE_DECOR\" />"
                                 "  <M ModelName=\"Ghost\" ModelFile=\"Phantom\" Type=\"TYPE_DECOR\" />"
                                 "  <M ModelName=\"C\" ModelFile=\"Tree\" Type=\"TYPE_DECOR\" />"
                                 "</Models>");
  LogCapture log;
  Files().LoadModels(path.c_str());
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(log.Messages(),
            std::vector<std::string>{"Error: No model <Phantom> in dynamic scene, for model: Ghost"});
}

TEST_F(GameData, AScaleTheClientsCannotBeSentIsLoggedAndKept) {
  struct Case {
    const char* scale;
    bool logged;
  };
  // Both ends of the accepted range are included: 0 and 25.5 pass silently, while -1 and 26 are
  // reported. A reported model is still added, so the count is 1 in every case.
  for (const Case& c : {Case{"25.5", false}, Case{"0", false}, Case{"26", true}, Case{"-1", true}, Case{"1e9", true}}) {
    // The checks below do not print the scale, so this names the failing case.
    SCOPED_TRACE(c.scale);
    // Each case gets its own table and log, so neither the count nor the warning can come from an
    // earlier case.
    GModelTable models;
    models.DefineGameConstants();
    const std::string path = Write("models.xml", std::string("<Models><M ModelName=\"Keep\" ModelFile=\"House\" "
                                                             "Type=\"TYPE_DECOR\" Scale=\"") +
                                                     c.scale + "\" /></Models>");
    LogCapture log;
    GameDataFiles({&models, &m_rules, &m_objectNames, &m_perks}).LoadModels(path.c_str());
    EXPECT_EQ(models.GetModelCount(), 1);
    EXPECT_EQ(log.Contains("Warning: model Keep: its Scale"), c.logged);
  }
}

// An unknown type reaches further than an unknown visual. After Troll the rest of its folder is
// dropped, including Lost and the nested folder with LostToo, while A, read earlier, stays. The
// parent carries on with the next folder, B, and then C. Only the bad type is logged, not the
// models lost with it.
TEST_F(GameData, AnUnknownTypeEndsItsFolderOnly) {
  const std::string path = Write("models.xml",
                                 "<Models>"
                                 "  <Folder>"
                                 "    <M ModelName=\"A\" ModelFile=\"Rock\" Type=\"TYPE_DECOR\" />"
                                 "    <M ModelName=\"Troll\" ModelFile=\"Rock\" Type=\"TYPE_TROLL\" />"
                                 "    <M ModelName=\"Lost\" ModelFile=\"Rock\" Type=\"TYPE_DECOR\" />"
                                 "    <Folder><M ModelName=\"LostToo\" ModelFile=\"Rock\" Type=\"TYPE_DECOR\" /></Folder>"
                                 "  </Folder>"
                                 "  <Folder><M ModelName=\"B\" ModelFile=\"Rock\" Type=\"TYPE_DECOR\" /></Folder>"
                                 "  <M ModelName=\"C\" ModelFile=\"Rock\" Type=\"TYPE_DECOR\" />"
                                 "</Models>");
  LogCapture log;
  Files().LoadModels(path.c_str());
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(log.Messages(), std::vector<std::string>{"Error: No Type TYPE_TROLL reserved"});
}

// Whether a record is usable can be told only after its XML is read, since the weapon comes from
// there. A is therefore loaded first and then refused, and its number 0 goes to B.
TEST_F(GameData, AModelWhoseRecordIsUnusableIsLeftOut) {
  const std::string path = Write("models.xml",
                                 "<Models>"
                                 "  <U ModelName=\"A\" ModelFile=\"Soldier\" Type=\"TYPE_MAN\" Class=\"GUnit\">"
                                 "    <Properties Weapon=\"none\" /></U>"
                                 "  <U ModelName=\"B\" ModelFile=\"Soldier\" Type=\"TYPE_MAN\" Class=\"GUnit\">"
                                 "    <Properties Weapon=\"axe\" /></U>"
                                 "</Models>");
  LogCapture log;
  Files().LoadModels(path.c_str());
  EXPECT_EQ(log.Messages(), std::vector<std::string>{"Error: model A refused"});
  // The next model takes its number, and only the kept records resolve names.
  EXPECT_EQ(Names(), (std::vector<std::string>{"B"}));
  auto* record = dynamic_cast<UnitRecord*>(m_models.GetModel(0).Properties);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->Weapon, "axe");
  // The record's own number must agree with its place in the table, also after a refusal.
  EXPECT_EQ(record->m_ModelNum, 0);
  EXPECT_EQ(record->Resolved, 1);
}

TEST_F(GameData, DecisionMatricesAreLoadedOnceAndMissingOnesLogged) {
  // Like the stub engine, this is not passed to the loader and works by existing, so it has to
  // outlive the LoadModels call.
  StubAIServices ai;
  ai.Files = {"unit.dm", "town.dm"};
  // Loaded ahead of the models, town.dm takes index 0. The first matrix the file brings in,
  // unit.dm, therefore gets 1, and model C finds town.dm without a second load.
  ai.LoadMatrix("town.dm");
  const std::string path = Write("models.xml",
                                 "<Models>"
                                 "  <M ModelName=\"A\" ModelFile=\"Rock\" Type=\"TYPE_DECOR\" DecisionMatrix=\"unit.dm\" />"
                                 "  <M ModelName=\"B\" ModelFile=\"Rock\" Type=\"TYPE_DECOR\" DecisionMatrix=\"unit.dm\" />"
                                 "  <M ModelName=\"C\" ModelFile=\"Rock\" Type=\"TYPE_DECOR\" DecisionMatrix=\"town.dm\" />"
                                 "  <M ModelName=\"D\" ModelFile=\"Rock\" Type=\"TYPE_DECOR\" DecisionMatrix=\"gone.dm\" />"
                                 "  <M ModelName=\"E\" ModelFile=\"Rock\" Type=\"TYPE_DECOR\" />"
                                 "</Models>");
  LogCapture log;
  Files().LoadModels(path.c_str());
  EXPECT_EQ(m_models.GetMatrixIndex(0), 1);
  EXPECT_EQ(m_models.GetMatrixIndex(1), 1);
  EXPECT_EQ(m_models.GetMatrixIndex(2), 0);
  // A matrix that failed to load and a model that names none both read as 0xFFFF; only the failure
  // is logged, and model D is kept.
  EXPECT_EQ(m_models.GetMatrixIndex(3), 0xFFFF);
  EXPECT_EQ(m_models.GetMatrixIndex(4), 0xFFFF);
  // Lists every load asked for, including the one made above. A and B share unit.dm, so it appears
  // once, and the failed gone.dm was tried once.
  EXPECT_EQ(ai.Loaded, (std::vector<std::string>{"town.dm", "unit.dm", "gone.dm"}));
  EXPECT_EQ(log.Messages(), std::vector<std::string>{"Error: No Matrix gone.dm loaded"});
}

TEST_F(GameData, FilesThatCannotBeUsedAreLoggedAndSkipped) {
  const std::string missing = m_dir.File("missing.xml");
  const std::string broken = Write("broken.xml", "<Models><M ModelName=\"A\"</Models>");
  // Modelnames differs from the accepted ModelNames in the case of one letter, so LoadModelNames
  // refuses it: element names must match exactly.
  const std::string wrongTop = Write("wrong.xml", "<Modelnames><Item id=\"A\" value=\"x\" /></Modelnames>");
  LogCapture log;
  Files().LoadModels(missing.c_str());
  Files().LoadModelNames(wrongTop.c_str());
  Files().LoadObjectNames(wrongTop.c_str());
  Files().LoadModels(wrongTop.c_str());
  Files().LoadGlobalProperties(broken.c_str());
  // The lines come in the order of the five calls, and the size check protects the indexing that
  // follows.
  const std::vector<std::string> lines = log.Messages();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "Error: cannot open " + missing);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(lines[i], "Error: Tag <models> not found in file: " + wrongTop);
  // A search from the end limited to position 0 is a prefix test. The parser's own text after the
  // bracket is left open.
  EXPECT_EQ(lines[4].rfind("Error: cannot parse " + broken + " (", 0), 0u) << lines[4];
  EXPECT_EQ(m_models.GetModelCount(), 0);
}

// The second Knight item replaces the first, so Sir is gone.
TEST_F(GameData, DisplayNamesTakeTheLastTextOfAnId) {
  const std::string models = Write("names.xml",
                                   "<ModelNames>"
                                   "  <Item id=\"Knight\" value=\"Sir\" />"
                                   "  <Item id=\"Archer\" value=\"Bow\" />"
                                   "  <Item id=\"Knight\" value=\"\xD0\xFB\xF6\xE0\xF0\xFC\" />"
                                   "</ModelNames>");
  const std::string objects = Write("objects.xml",
                                    "<ObjectNames><Item id=\"Town1\" value=\"Greenvale\" /><Other id=\"x\" /></ObjectNames>");
  Files().LoadModelNames(models.c_str());
  Files().LoadObjectNames(objects.c_str());
  // The text is in the configured code page (windows-1251 here).
  EXPECT_EQ(m_models.GetDisplayName("Knight"), CStrW(u"Рыцарь"));
  EXPECT_EQ(m_models.GetDisplayName("Archer"), CStrW(u"Bow"));
  // The Other element carries an id too but adds no entry, as only Item elements are read.
  EXPECT_EQ(m_objectNames.size(), 1u);
  EXPECT_EQ(m_objectNames["Town1"], CStrW(u"Greenvale"));
}

// One file feeds two tables: PassMapNorm goes to the rules, the Perk elements to the perk table.
// An ID may be a number, as for Toughness, or a constant's name, as for Spy.
TEST_F(GameData, PropertiesGoToTheRulesAndThePerkTable) {
  const std::string path = Write("properties.xml",
                                 "<Properties><PassMapNorm PassValueToUnit=\"80\" />"
                                 "<Perk Name=\"Toughness\" ID=\"3\" xp=\"25\">"
                                 "<Action TargetClass=\"GUnit\" HP=\"+ 5\" /></Perk>"
                                 "<Perk Name=\"Spy\" ClientSide=\"1\" ID=\"PERK_X_RAY\" />"
                                 "</Properties>");
  // Holds a different pass value and another perk under the wrong top element, so reading them by
  // mistake would change both results checked at the end.
  const std::string empty = Write("empty.xml", "<Other><PassMapNorm PassValueToUnit=\"70\" /><Perk Name=\"x\" /></Other>");
  Files().LoadGlobalProperties(path.c_str());
  EXPECT_EQ(m_rules.PassValueToUnit, 80);
  ASSERT_EQ(m_perks.GetPerks().size(), 2u);
  const GPerk* toughness = m_perks.FindByName("Toughness");
  ASSERT_NE(toughness, nullptr);
  EXPECT_EQ(toughness->xp, 25);
  ASSERT_EQ(toughness->entries.count("GUnit"), 1u);
  // TargetClass is the key of the entry and is not counted as a modifier, which leaves HP alone.
  EXPECT_EQ(toughness->entries.at("GUnit").Modifiers.size(), 1u);
  EXPECT_EQ(m_perks.FindByID(PERK_X_RAY), m_perks.FindByName("Spy"));
  // A file without the element hands an empty one on: the rules and perks stay.
  Files().LoadGlobalProperties(empty.c_str());
  EXPECT_EQ(m_rules.PassValueToUnit, 80);
  EXPECT_EQ(m_perks.GetPerks().size(), 2u);
}

// The perk table may be null. The file's Perk element is then passed over, and the fixture's own
// table, which this loader was never given, stays empty.
TEST_F(GameData, WithoutAPerkTableThePropertiesStillReachTheRules) {
  const std::string path = Write("properties.xml",
                                 "<Properties><PassMapNorm PassValueToUnit=\"80\" /><Perk Name=\"Toughness\" /></Properties>");
  GameDataFiles({&m_models, &m_rules, &m_objectNames, nullptr}).LoadGlobalProperties(path.c_str());
  EXPECT_EQ(m_rules.PassValueToUnit, 80);
  EXPECT_TRUE(m_perks.GetPerks().empty());
}

}  // namespace
