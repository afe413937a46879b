// The scene's files read through the engine's file system: the sample world of every written
// node class, prefab lists and prefab files, extern references.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "SceneTestSupport.h"
#include "core/FileSystem.h"
#include "core/ObjectXml.h"
#include "engine/scene/NodeAnimatedModel.h"
#include "engine/scene/NodePointLightSource.h"
#include "engine/scene/NodeStaticModel.h"
#include "engine/scene/NodeWalk.h"
#include "engine/scene/PrefabTable.h"
#include "engine/scene/WorldFile.h"
#include "support/EngineTest.h"

using testing_support::DescribeTree;
using testing_support::LogCapture;
using testing_support::ReadFile;
using testing_support::TempDir;

namespace {

// The scene's test data: datasources.txt naming "data", the sample world under
// data\maps\sample, prefab files under data\models.
const std::string kSceneData = VISKORD_SCENE_DATA;

// Runs the test in a folder with the scene's data (and anything a test adds) and a file system
// of its own that knows it.
class SceneFiles : public scene_tests::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // A whole copy is made so that files added or saved by a test never touch the source data.
    std::filesystem::copy(kSceneData, m_dir.Path(), std::filesystem::copy_options::recursive);
    // On success getcwd returns the buffer it was given, and null otherwise. The folder has to be
    // noted before the chdir below, or TearDown could not go back.
    ASSERT_EQ(getcwd(m_previousDir, sizeof(m_previousDir)), m_previousDir);
    // The list of data sources is opened by a relative name, so the copy must be the current
    // folder before the file system is loaded.
    ASSERT_EQ(chdir(m_dir.Path().c_str()), 0);
    m_previousFileSystem = g_Kernel->m_fileSystem;
    // The kernel's pointer is replaced by one to a member of this fixture, so TearDown must put
    // the old one back before the fixture is destroyed.
    g_Kernel->m_fileSystem = &m_fileSystem;
    // Load and Reset of the file system report success as 0, whereas the world and prefab readers
    // below return 1.
    ASSERT_EQ(m_fileSystem.Load("datasources.txt", false), 0);
  }
  void TearDown() override {
    g_Kernel->m_fileSystem = m_previousFileSystem;
    EXPECT_EQ(chdir(m_previousDir), 0);
    SceneTest::TearDown();
  }

  // A file added to the data folder after the file system was loaded.
  void AddDataFile(const std::string& name, const std::string& text) {
    m_dir.Write("data/" + name, text);
    // The list is read again so that the new file is known. A failed assertion in a helper like
    // this leaves only the helper; the calling test goes on.
    ASSERT_EQ(m_fileSystem.Reset("datasources.txt", false), 0);
  }

  std::unique_ptr<Node> LoadWorld(const std::string& path) {
    auto root = std::make_unique<Node>();
    // A failed read is reported but the root is returned anyway, so callers always get a node,
    // possibly without children.
    EXPECT_EQ(ReadWorldFile(root.get(), path.c_str()), 1) << path;
    return root;
  }

  // Saves into the test's temporary folder and returns the full path, which ReadFile and
  // ReadWorldFile can both take.
  std::string SaveWorld(Node* root, const std::string& name) {
    const std::string path = m_dir.File(name);
    CStr error;
    EXPECT_EQ(WriteWorldFile(root, path.c_str(), error), 1) << error.c_str();
    return path;
  }

  TempDir m_dir;
  char m_previousDir[4096] = {};
  FileSystem m_fileSystem;
  FileSystem* m_previousFileSystem = nullptr;
};

// Load, save, load, save: both trees must agree, and so must all the texts. In the tree text an @
// marks a node that came through an extern reference, and parentheses hold its children.
TEST_F(SceneFiles, SampleWorldLoadsSavesAndLoadsAgainToTheSameTreeAndText) {
  std::unique_ptr<Node> first = LoadWorld("data\\maps\\sample\\world.xml");
  EXPECT_EQ(DescribeTree(first.get()),
            "scene:Node(village:Node(well:NodeStaticModel,barrel7@NodeStaticModel(flame:NodeParticles),"
            "fire1@Node(glow:NodePointLightSource,crackle:NodeSoundSource),wolf1:NodeAnimatedModel,marker:Node),"
            "torch:NodePointLightSource,smoke:NodeParticles,brook:NodeSoundSource,spark:NodeSprite,"
            "selection:NodeLines)");
  const std::string saved = SaveWorld(first.get(), "world1.xml");
  // Compared with the source file itself and not with the copy the world was loaded from. Any
  // change to the writer's order or number forms therefore means rewriting the sample.
  EXPECT_EQ(ReadFile(saved), ReadFile(kSceneData + "/data/maps/sample/world.xml"))
      << "the sample is written in the writer's own attribute order and number forms";
  std::unique_ptr<Node> second = LoadWorld(saved);
  EXPECT_EQ(DescribeTree(second.get()), DescribeTree(first.get()));
  EXPECT_EQ(ReadFile(SaveWorld(second.get(), "world2.xml")), ReadFile(saved));
}

TEST_F(SceneFiles, ExternNodeTakesTheReferencingTransformAndKeepsTheFilesItem) {
  std::unique_ptr<Node> root = LoadWorld("data\\maps\\sample\\world.xml");
  // The nodes are found by position: the village is the root's first child, the barrel is second
  // in the village and the fire third. Reordering the sample breaks these steps.
  Node* village = static_cast<Node*>(root->m_firstChild);
  Node* barrel = static_cast<Node*>(village->m_firstChild->m_next);
  EXPECT_STREQ(barrel->m_externName.c_str(), "data\\models\\props.xml:barrel");
  // The origin and the terrain flag come from the reference, while the item further down comes
  // from the prefab file.
  EXPECT_FLOAT_EQ(barrel->m_origin.x, 2.0f);
  EXPECT_EQ(barrel->m_followsTerrain, 1);
  EXPECT_EQ(barrel->m_item, 0);
  Node* fire = static_cast<Node*>(barrel->m_next);
  auto* glow = static_cast<NodePointLightSource*>(fire->m_firstChild);
  EXPECT_STREQ(glow->GetPattern().c_str(), "abcz");
  EXPECT_EQ(glow->m_color, 4294944000u);
}

TEST_F(SceneFiles, WorldWithoutWorldElementAddsNothing) {
  AddDataFile("empty.xml", "<Scene><Node name=\"x\" class=\"Node\"/></Scene>");
  // A file without a World element still counts as read: LoadWorld expects 1 here, and only the
  // tree stays empty.
  std::unique_ptr<Node> root = LoadWorld("data\\empty.xml");
  EXPECT_EQ(root->m_firstChild, nullptr);
}

TEST_F(SceneFiles, PrefabsAreNumberedAcrossFilesInListOrder) {
  PrefabTable table;
  EXPECT_EQ(table.CreatePrefabsFromFile("data\\models\\prefabs.xml"), 1);
  ASSERT_EQ(table.Count(), 5);
  const char* names[] = {"barrel", "campfire", "banner", "wolf", "ring"};
  // The numbers run on from one file to the next and are what GetPrefab takes, so the order of the
  // list is part of the data's meaning.
  for (int i = 0; i < 5; ++i) {
    EXPECT_STREQ(table.Name(i).c_str(), names[i]);
    EXPECT_EQ(table.FindPrefab(names[i]), i);
  }
  // GetPrefab returns a new node that the caller owns.
  std::unique_ptr<Node> wolf(table.GetPrefab(3));
  ASSERT_NE(wolf, nullptr);
  EXPECT_EQ(static_cast<NodeAnimatedModel*>(wolf.get())->m_action, 3);
  // Valid numbers are 0 to 4. Both neighbours of that range give null, as does any number once the
  // table is cleared.
  EXPECT_EQ(table.GetPrefab(-1), nullptr);
  EXPECT_EQ(table.GetPrefab(5), nullptr);
  table.ClearPrefabs();
  EXPECT_EQ(table.GetPrefab(0), nullptr);
}

TEST_F(SceneFiles, MissingPrefabFileIsSkippedAndLaterPrefabsMoveUp) {
  AddDataFile("list.xml",
              "<PrefabFiles><Item file=\"data\\models\\gone.xml\"/><Item/>"
              "<Item file=\"data\\models\\more.xml\"/></PrefabFiles>");
  PrefabTable table;
  // Neither the missing file nor the Item without a file attribute is an error, and the call still
  // returns 1.
  EXPECT_EQ(table.CreatePrefabsFromFile("data\\list.xml"), 1);
  ASSERT_EQ(table.Count(), 2);
  // Files that were skipped reserve no numbers, so the wolf moves up to 0.
  EXPECT_STREQ(table.Name(0).c_str(), "wolf");
}

TEST_F(SceneFiles, UnknownClassKeepsItsNumberWithAnEmptyEntry) {
  AddDataFile("odd.xml",
              "<Prefabs><Node name=\"a\" class=\"Node\"/><Node name=\"b\" class=\"NoSuchNode\"/>"
              "<Node name=\"c\" class=\"NodeLines\" id=\"beta\"/></Prefabs>");
  AddDataFile("list.xml", "<PrefabFiles><Item file=\"data\\odd.xml\"/></PrefabFiles>");
  PrefabTable table;
  EXPECT_EQ(table.CreatePrefabsFromFile("data\\list.xml"), 1);
  ASSERT_EQ(table.Count(), 3);
  // The failed prefab holds its place as a null entry, so c keeps number 2. Count includes such
  // entries, and a caller has to check the result even for a number in range.
  EXPECT_EQ(table.GetPrefab(1), nullptr);
  std::unique_ptr<Node> c(table.GetPrefab(2));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->m_item, 1);
}

// A prefab file whose text breaks off after some good prefabs: the parser has already built
// them when it fails, and none of them may join the table.
TEST_F(SceneFiles, PrefabFileThatFailsToParseLeavesTheTableAsBeforeIt) {
  // Neither the second Node nor Prefabs is closed, so the error comes only at the end of the text,
  // after "early" is complete.
  AddDataFile("broken.xml", "<Prefabs><Node name=\"early\" class=\"Node\"/><Node name=\"late\" class=\"Node\">");
  AddDataFile("list.xml",
              "<PrefabFiles><Item file=\"data\\models\\more.xml\"/><Item file=\"data\\broken.xml\"/>"
              "<Item file=\"data\\models\\props.xml\"/></PrefabFiles>");
  PrefabTable table;
  LogCapture log;
  // A file that is there but cannot be parsed stops the whole list, unlike a missing one, which is
  // passed over.
  EXPECT_EQ(table.CreatePrefabsFromFile("data\\list.xml"), 0);
  EXPECT_EQ(table.Count(), 2) << "the prefabs of the file before stay; nothing of the broken one or after";
  EXPECT_EQ(table.FindPrefab("early"), -1);
  // Entry 1 is the last prefab of more.xml, so the file loaded before the failure is still usable.
  std::unique_ptr<Node> ring(table.GetPrefab(1));
  EXPECT_NE(ring, nullptr);
}

TEST_F(SceneFiles, ListThatIsMissingOrNotXmlChangesNothing) {
  AddDataFile("bad.xml", "<PrefabFiles><Item");
  PrefabTable table;
  EXPECT_EQ(table.CreatePrefabsFromFile("data\\nothing.xml"), 0);
  // The capture starts after the first call, so the message checked below can only come from the
  // file that does not parse.
  LogCapture log;
  EXPECT_EQ(table.CreatePrefabsFromFile("data\\bad.xml"), 0);
  EXPECT_TRUE(log.Contains("CreatePrefabsFromFile(): Can't parse: data\\bad.xml"));
  EXPECT_EQ(table.Count(), 0);
}

TEST_F(SceneFiles, PrefabCopiesAreIndependent) {
  PrefabTable table;
  ASSERT_EQ(table.CreatePrefabsFromFile("data\\models\\prefabs.xml"), 1);
  std::unique_ptr<Node> one(table.GetPrefab(0));
  // Taken before the first copy is changed, this one shows that two copies share nothing, not even
  // children. The third is taken after the change and shows that the table's own prefab was left
  // alone.
  std::unique_ptr<Node> two(table.GetPrefab(0));
  ASSERT_NE(one, nullptr);
  one->m_origin = CVector(9, 9, 9);
  static_cast<Node*>(one->m_firstChild)->m_item = 2;
  EXPECT_FLOAT_EQ(two->m_origin.x, 0.0f);
  EXPECT_EQ(static_cast<Node*>(two->m_firstChild)->m_item, 1);
  std::unique_ptr<Node> three(table.GetPrefab(0));
  EXPECT_EQ(static_cast<Node*>(three->m_firstChild)->m_item, 1);
  EXPECT_EQ(three->m_childCount, 1);
}

TEST_F(SceneFiles, ExternPrefabNodesAreWrittenBackAsReferences) {
  AddDataFile("town.xml",
              "<World name=\"scene\" class=\"Node\">"
              "<Node name=\"w2\" extern=\"data\\models\\more.xml:wolf\" ndmAction=\"9\"/>"
              "<Node name=\"r\" extern=\"data\\models\\more.xml:ring\" scale=\"2 2 2\"/>"
              "</World>");
  std::unique_ptr<Node> root = LoadWorld("data\\town.xml");
  auto* wolf = static_cast<NodeAnimatedModel*>(root->m_firstChild);
  EXPECT_EQ(wolf->m_action, 9);
  EXPECT_EQ(wolf->m_item, 2) << "the file's item stays where the reference names none";
  const std::string text = ReadFile(SaveWorld(root.get(), "town1.xml"));
  // The reference is kept with the values the node now has. That includes id, although the town
  // file gave none: item 2 is written as gamma.
  EXPECT_NE(text.find("<Node name=\"w2\" extern=\"data\\models\\more.xml:wolf\" id=\"gamma\" ndmAction=\"9\" />"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("<Node name=\"r\" extern=\"data\\models\\more.xml:ring\" scale=\"2.000 2.000 2.000\" id=\"alpha\" />"),
            std::string::npos)
      << text;
  // The prefab's class is not written next to extern, since the referenced file supplies it.
  EXPECT_EQ(text.find("class=\"NodeLines\""), std::string::npos);
}

// Each level names the next sixteen times: four levels ask for 69,904 nodes from a file of a
// few hundred bytes, parsed once for the whole load.
TEST_F(SceneFiles, ExternReferencesThatFanOutStopAtTheLoadsNodeLimit) {
  std::string prefabs = "<Prefabs>";
  for (int level = 0; level < 4; ++level) {
    prefabs += "<Node name=\"n" + std::to_string(level) + "\" class=\"Node\">";
    for (int child = 0; child < 16; ++child) {
      // Each of n0 to n3 has 16 children that refer to the next level, so the sum is 16 + 256 +
      // 4096 + 65536 = 69,904.
      prefabs += "<Node name=\"c" + std::to_string(child) + "\" extern=\"data\\fan.xml:n" + std::to_string(level + 1) + "\"/>";
    }
    prefabs += "</Node>";
  }
  // The last level has no children, so the chain ends here and the references never form a circle.
  prefabs += "<Node name=\"n4\" class=\"Node\"/></Prefabs>";
  AddDataFile("fan.xml", prefabs);
  AddDataFile("fanworld.xml", "<World name=\"scene\" class=\"Node\"><Node name=\"top\" extern=\"data\\fan.xml:n0\"/></World>");
  LogCapture log;
  auto root = std::make_unique<Node>();
  // Called directly and not through LoadWorld, which would insist on a result of 1. This test
  // looks only at the log and the number of nodes.
  ReadWorldFile(root.get(), "data\\fanworld.xml");
  EXPECT_TRUE(log.Contains("ChildNodeFromXmlFile: extern references make more than " +
                           std::to_string(OBJECT_EXTERN_OBJECT_LIMIT) + " nodes at "));
  int nodes = 0;
  // Counts the nodes at every depth below the root, so the limit is checked against the tree that
  // was really built.
  WalkBelow(root.get(), [&](Node*) { ++nodes; });
  EXPECT_LE(nodes, OBJECT_EXTERN_OBJECT_LIMIT);
  // The next load counts from nothing again.
  AddDataFile("small.xml", "<World name=\"scene\" class=\"Node\"><Node name=\"one\" extern=\"data\\fan.xml:n3\"/></World>");
  // One reference to n3 makes that node and its 16 children, a small load compared with the one
  // before.
  auto small = std::make_unique<Node>();
  EXPECT_EQ(ReadWorldFile(small.get(), "data\\small.xml"), 1);
}

}  // namespace
