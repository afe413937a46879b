// The world loads the sample level through the application started headless: every loading
// step is logged with its time, the world file's nodes stand in the scene grid, and the world
// saves and loads back its scene.
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/EngineCfg.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "engine/app/DataServer.h"
#include "engine/scene/DemoPlayer.h"
#include "engine/scene/FrozenClock.h"
#include "engine/scene/SampleWorldTest.h"
#include "engine/scene/NodeStaticModel.h"
#include "support/AppHarness.h"
#include "support/EngineTest.h"
#include "support/ReferenceImage.h"

namespace {

using testing_support::AppHarness;
using testing_support::LogCapture;

// Takes a World through its life on the sample level: built on the harness's renderer, loaded,
// checked and unloaded. Several cases first rewrite files under the harness's root and reset the
// file system, so that Load meets the changed data. The checks then look at the lines a LogCapture
// gathered, the children of the scene graph's root, and the state the world publishes. A capture
// has to stand before Load runs, and names have to be copied before Unload, which empties the
// graph. The last case loads nothing and only computes the sun's position from two angles.
constexpr const char* kLevel = scene_tests::kSampleLevel;
// These words are part of the logged text, so they have to match it letter for letter. StepLogged
// looks for each one alone; the order of the steps is not checked.
constexpr const char* kSteps[] = {"Landscape", "Servers", "Nodes", "Prefabs", "World"};


// Binary mode keeps the line ends as they are in the file. A file that cannot be opened gives an
// empty string, not an error.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Only the start of a message is compared, because the time that follows the prefix differs from
// run to run. Passing 0 to rfind lets a match begin at the first character and nowhere else.
bool StepLogged(const LogCapture& log, const char* step) {
  const std::string prefix = std::string("----------------------- ") + step + " loaded in: ";
  for (const std::string& message : log.Messages()) {
    if (message.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

// Follows the sibling links of the root's children and does not go down into groups. The names are
// copied into strings, so the list can still be compared after its world is unloaded and gone.
std::vector<std::string> TopLevelNames(World& world) {
  std::vector<std::string> names;
  for (Object* child = world.GetSceneGraph().Root().m_firstChild; child; child = child->m_next) {
    names.emplace_back(child->m_name.c_str());
  }
  return names;
}

// Replaces the whole file. The folder must exist already, since a stream does not create one, and
// the text is on disk when the function returns because the stream closes with it.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

class WorldTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes the test framework skip the test's body, so no World is built
  // on an application that did not start.
  void SetUp() override { ASSERT_TRUE(m_app.Started()); }

  // A copy of the sample level, beside it, with more keys in its LEVEL section and more
  // sections; returns the level's name for World::Load.
  std::string SampleLevelWith(const std::string& levelKeys, const std::string& sections) {
    std::string text = ReadText(m_app.Root() + "/data/maps/greenvale.ssl");
    // The first closing tag is taken as the end of the LEVEL section, so LEVEL has to stay the
    // first section of the sample file.
    const size_t levelEnd = text.find("</Section>");
    text.insert(levelEnd, levelKeys);
    // The end of the file is searched for after the first insertion, which has moved it by the
    // length of levelKeys. An offset taken earlier would put the sections in the wrong place.
    text.insert(text.rfind("</Ini>"), sections);
    WriteFile(m_app.Root() + "/data/maps/variant.ssl", text);
    // The reset follows the write, so the new level is in place when the data sources are set up
    // again. Other files a test wrote before calling this helper are covered by the same reset.
    g_Kernel->GetFileSystem()->Reset("data\\datasources.txt", true);
    return "data\\maps\\variant.ssl";
  }

  // Made anew for each test. As a member it outlives the worlds declared in the test bodies, which
  // hold its renderer.
  AppHarness m_app{scene_tests::SampleLevelOptions(320, 240)};
};

TEST_F(WorldTest, SampleLevelLoadsEveryStepWithItsTimeAndPublishesTheLevel) {
  World world(m_app.GetRenderer());
  // The level object is registered by the constructor, so it can be found by name before any file
  // is loaded.
  EXPECT_EQ(g_Kernel->FindObject(CStr("CurrentLevel")), world.GetLevel());
  LogCapture log;
  ViewCamera camera;
  ASSERT_EQ(world.Load(CStr(kLevel), camera, true), 1);
  EXPECT_TRUE(log.Contains("----------------------- World Loading"));
  for (const char* step : kSteps) EXPECT_TRUE(StepLogged(log, step)) << step;
  EXPECT_STREQ(g_Kernel->GetEngineCfg().m_levFileName.GetText(), kLevel);
  EXPECT_EQ(world.GetCamera(), &camera);
  EXPECT_FLOAT_EQ(camera.z, 240.0f);
  EXPECT_EQ(world.GetSceneGraph().GetLevelSize(), 8);
  EXPECT_EQ(GetSceneContext(), &world);
  EXPECT_GE(world.GetMinimapTexture(), 0);
  // The village, its trees and stones stand in the grid; the houses have collision meshes.
  EXPECT_GT(world.GetSceneGraph().GetNodeCount(), 50);
  for (Object* child = world.GetSceneGraph().Root().m_firstChild; child; child = child->m_next) {
    EXPECT_TRUE(world.GetSceneGraph().IsPlaced(static_cast<Node*>(child))) << child->m_name.c_str();
  }
  // Counts meshes, not houses or nodes; the number belongs to the sample's world file and changes
  // with it.
  EXPECT_EQ(world.CollisionMeshCount(), 6u);
  world.Unload();
  EXPECT_EQ(GetSceneContext(), nullptr);
  EXPECT_EQ(world.GetMinimapTexture(), rend::INVALID_HANDLE);
  EXPECT_EQ(world.GetSceneGraph().GetNodeCount(), 0);
}

// Every file the sample level names is there: its loading writes no line of a failure.
TEST_F(WorldTest, SampleLevelLoadsWithoutAnErrorLine) {
  World world(m_app.GetRenderer());
  LogCapture log;
  ViewCamera camera;
  ASSERT_EQ(world.Load(CStr(kLevel), camera, false), 1);
  for (const std::string& failure : log.Failures()) ADD_FAILURE() << failure;
  EXPECT_GT(world.GetPrefabs().Count(), 0);
  world.Unload();
}

// The level's SERVERS and STATICSERVERS values are paths from the game's root, like the
// default lists': each list the level names is loaded in place of its default.
TEST_F(WorldTest, TheLevelsServerListsArePathsFromTheRoot) {
  // WriteFile cannot make folders, so this one has to exist before the lists are written.
  std::filesystem::create_directories(m_app.Root() + "/data/lists");
  WriteFile(m_app.Root() + "/data/lists/rocks.xml",
            "<Servers><StaticModelsServer><Item id=\"Rock\" file=\"data\\models\\staticmodels.xml\" />"
            "</StaticModelsServer></Servers>");
  WriteFile(m_app.Root() + "/data/lists/scorch.xml",
            "<Servers><SpritesServer><Item id=\"scorch\" file=\"data\\models\\sprites\\scorch.tga\" />"
            "</SpritesServer></Servers>");
  const std::string level = SampleLevelWith("<Key name=\"SERVERS\">data\\lists\\rocks.xml</Key>"
                                            "<Key name=\"STATICSERVERS\">data\\lists\\scorch.xml</Key>",
                                            "");
  World world(m_app.GetRenderer());
  ViewCamera camera;
  ASSERT_EQ(world.Load(CStr(level.c_str()), camera, true), 1);
  DataServer* statics = m_app.GetServer(SERVER_STATIC_MODELS);
  EXPECT_GE(statics->GetItemByName("rock"), 0);
  // -1 means the name is unknown. The house belongs to the default list, so its absence shows that
  // the level's list replaces the default and is not added to it.
  EXPECT_EQ(statics->GetItemByName("house"), -1) << "the default list was loaded instead";
  DataServer* sprites = m_app.GetServer(SERVER_SPRITES);
  EXPECT_GE(sprites->GetItemByName("scorch"), 0);
  EXPECT_EQ(sprites->GetItemByName("rune"), -1) << "the default common list was loaded instead";
  world.Unload();
}

// Every load makes a demo player; a level that plays its demo at start-up has it playing,
// and the frames move the camera along the demo.
TEST_F(WorldTest, TheLevelsStartUpDemoPlays) {
  // The leading 3 is the number of rows that follow. The first row starts with 100 100 and has 0.5
  // in its fourth column, which the checks below expect as the camera's x, y and pitch.
  WriteFile(m_app.Root() + "/data/maps/greenvale/flight.txt",
            "3\n100 100 300 0.5 0 1.0\n500 100 300 0.5 0 1.5\n500 500 300 0.5 0 2.0\n");
  {
    World world(m_app.GetRenderer());
    ViewCamera camera;
    ASSERT_EQ(world.Load(CStr(kLevel), camera, true), 1);
    ASSERT_NE(world.GetDemoPlayer(), nullptr);
    // The flight file is already there, yet nothing plays: it takes the DEMO section with STARTUP
    // set to 1, added further down.
    EXPECT_FALSE(world.GetDemoPlayer()->IsPlaying());
    world.Unload();
    EXPECT_EQ(world.GetDemoPlayer(), nullptr);
  }
  const std::string level =
      SampleLevelWith("", "<Section name=\"DEMO\"><Key name=\"STARTUP\">1</Key><Key name=\"FILE\">flight.txt</Key></Section>");
  World world(m_app.GetRenderer());
  ViewCamera camera;
  ASSERT_EQ(world.Load(CStr(level.c_str()), camera, true), 1);
  ASSERT_NE(world.GetDemoPlayer(), nullptr);
  EXPECT_TRUE(world.GetDemoPlayer()->IsPlaying());
  // A step of zero puts the camera on the first row of the flight without moving along it.
  world.UpdateDemo(camera, 0.0);
  EXPECT_FLOAT_EQ(camera.x, 100.0f);
  EXPECT_FLOAT_EQ(camera.y, 100.0f);
  EXPECT_FLOAT_EQ(camera.pitch, 0.5f);
  world.UpdateDemo(camera, 1.0);
  // The position is checked only after this further call with no time added, so the check does not
  // depend on whether a step shows in its own call or in the next one.
  world.UpdateDemo(camera, 0.0);
  EXPECT_GT(camera.x, 100.0f);
  world.Unload();
}

// The camera map's boxes hold the camera up; nodes stand on the ground beneath them.
TEST_F(WorldTest, NodesStandOnTheGroundUnderCameraMapBoxes) {
  World world(m_app.GetRenderer());
  ViewCamera camera;
  ASSERT_EQ(world.Load(CStr(kLevel), camera, true), 1);
  const float side = static_cast<float>(world.GetSceneGraph().GetLevelSize()) * SceneGraph::CELL_UNITS;
  int boxed = 0;
  // Samples lie 10 units apart and start 5 units in, so none falls on the border of the land.
  for (float y = 5.0f; y < side; y += 10.0f) {
    for (float x = 5.0f; x < side; x += 10.0f) {
      // The qualified name calls the landscape's own version instead of the world's. With true as
      // its last argument it gives the bare ground, with false the height including the camera
      // map's boxes.
      const float ground = world.Landscape::GetHeight(x, y, 0, true);
      // The margin of one unit keeps rounding differences from being counted as a box.
      if (world.Landscape::GetHeight(x, y, 0, false) > ground + 1.0f) ++boxed;
      // An assertion that stops the test, so a wrong height gives one message and not one for
      // every sample.
      ASSERT_FLOAT_EQ(world.GetHeight(x, y, nullptr), ground) << x << " " << y;
    }
  }
  // Without at least one box both heights would agree everywhere and the comparison above would
  // prove nothing.
  EXPECT_GT(boxed, 0) << "the sample's camera map has a box";
  world.Unload();
}

TEST_F(WorldTest, MissingLevelFileFailsBeforeAnythingElseLoads) {
  World world(m_app.GetRenderer());
  LogCapture log;
  ViewCamera camera;
  EXPECT_EQ(world.Load(CStr("data\\maps\\nowhere.ssl"), camera, true), 0);
  EXPECT_TRUE(log.Contains("Level file data\\maps\\nowhere.ssl not found"));
  EXPECT_FALSE(StepLogged(log, "Landscape"));
  // Unload has to cope with a world whose Load returned 0.
  world.Unload();
}

struct BrokenWorldCase {
  const char* name;
  const char* text;  // null: no world file
  const char* line;
};

TEST_F(WorldTest, MissingOrBrokenWorldFileIsLoggedAndTheLoadGoesOn) {
  const BrokenWorldCase cases[] = {
      {"missing", nullptr, "LoadWorld: ReadXmlFile: Cannot open file data\\maps\\greenvale\\world.xml"},
      {"broken", "<World><Node name=\"a\"", "LoadWorld: ReadXmlFile: Cannot parse file data\\maps\\greenvale\\world.xml"},
  };
  const std::string path = m_app.Root() + "/data/maps/greenvale/world.xml";
  for (const BrokenWorldCase& c : cases) {
    // Both rounds start without the sample's world file. The result is not looked at, and in the
    // missing case nothing is written in its place.
    std::remove(path.c_str());
    if (c.text) WriteFile(path, c.text);
    g_Kernel->GetFileSystem()->Reset("data\\datasources.txt", true);
    World world(m_app.GetRenderer());
    LogCapture log;
    ViewCamera camera;
    EXPECT_EQ(world.Load(CStr(kLevel), camera, true), 1) << c.name;
    EXPECT_TRUE(log.Contains(c.line)) << c.name;
    EXPECT_TRUE(StepLogged(log, "World")) << c.name;
    // The nodes come from the world file alone, so without a readable one the scene is empty
    // although Load returns 1.
    EXPECT_EQ(world.GetSceneGraph().GetNodeCount(), 0) << c.name;
    EXPECT_EQ(world.CollisionMeshCount(), 0u) << c.name << ": no static models, no collision";
    world.Unload();
  }
}

TEST_F(WorldTest, WorldFileEntriesThatAreNotNodesAreLeftOut) {
  // The intruder's class is one the engine has, but its objects are levels and not scene nodes.
  // One such entry stands at the top and one inside a group, to cover both depths.
  WriteFile(m_app.Root() + "/data/maps/greenvale/world.xml",
            "<World name=\"w\" class=\"Node\">"
            "<Node name=\"stone\" class=\"NodeStaticModel\" org=\"400 400 0\" id=\"Rock\" />"
            "<Node name=\"intruder\" class=\"vokLevel\" />"
            "<Node name=\"group\" class=\"Node\"><Node name=\"deep\" class=\"vokLevel\" /></Node>"
            "</World>");
  g_Kernel->GetFileSystem()->Reset("data\\datasources.txt", true);
  World world(m_app.GetRenderer());
  LogCapture log;
  ViewCamera camera;
  ASSERT_EQ(world.Load(CStr(kLevel), camera, true), 1);
  // The nodes that are kept stay in file order. The list holds top-level names only, so the nested
  // entry would not show here.
  EXPECT_EQ(TopLevelNames(world), (std::vector<std::string>{"stone", "group"}));
  EXPECT_TRUE(log.Contains("LoadWorld: intruder is not a scene node and is left out"));
  // Updating and building the collision walk the finished scene, so they run here to show that the
  // rejected entries left nothing behind that stops them.
  world.Update();
  world.BuildCollision();
  world.Unload();
}

TEST_F(WorldTest, SavedWorldLoadsBackToTheSameTopLevelNodes) {
  // With no world file the scene starts empty, so the three props made below are all that gets
  // saved.
  std::remove((m_app.Root() + "/data/maps/greenvale/world.xml").c_str());
  g_Kernel->GetFileSystem()->Reset("data\\datasources.txt", true);
  const std::string world1 = m_app.Root() + "/world1.xml";
  std::vector<std::string> saved;
  {
    World world(m_app.GetRenderer());
    ViewCamera camera;
    ASSERT_EQ(world.Load(CStr(kLevel), camera, true), 1);
    Node& root = world.GetSceneGraph().Root();
    int32_t rock = m_app.GetServer(SERVER_STATIC_MODELS)->GetItemByName("rock");
    ASSERT_GE(rock, 0);
    for (int i = 0; i < 3; ++i) {
      auto* model = new NodeStaticModel();
      model->m_name = CStr::format_("prop%d", i);
      model->m_origin = CVector(100.0f + 300.0f * static_cast<float>(i), 400.0f, 0.0f);
      // The origin was written straight into the field, so the node has to be told that its
      // transform changed.
      model->MarkTransformDirty(NODE_DIRTY_ORIGIN);
      model->SetProperty(NODE_PROP_ITEM, &rock);
      // The model belongs to the scene from here on; the test does not delete it.
      root.AddChild(model);
    }
    ASSERT_TRUE(world.SaveWorld(CStr(World::kSavedWorldFile)));
    // Taken while the nodes still exist, since unloading empties the scene.
    saved = TopLevelNames(world);
    world.Unload();
  }
  // The saved file becomes the level's world file.
  std::filesystem::copy_file(world1, m_app.Root() + "/data/maps/greenvale/world.xml",
                             std::filesystem::copy_options::overwrite_existing);
  g_Kernel->GetFileSystem()->Reset("data\\datasources.txt", true);
  World world(m_app.GetRenderer());
  ViewCamera camera;
  ASSERT_EQ(world.Load(CStr(kLevel), camera, true), 1);
  EXPECT_EQ(TopLevelNames(world), saved);
  for (Object* child = world.GetSceneGraph().Root().m_firstChild; child; child = child->m_next) {
    EXPECT_TRUE(world.GetSceneGraph().IsPlaced(static_cast<Node*>(child))) << child->m_name.c_str();
  }
  world.Unload();
}

// The village from the level's camera, drawn by the world's own passes: the props stand on
// the terrain, the backdrop's hills behind them.
TEST_F(WorldTest, SampleLevelDrawsItsVillageFromTheLevelCamera) {
  World world(m_app.GetRenderer());
  ViewCamera camera;
  ASSERT_EQ(world.Load(CStr(kLevel), camera, true), 1);
  world.Update();
  IRenderer& renderer = *m_app.GetRenderer();
  // Holds game time still while the picture is drawn, so that parts moving with time look the same
  // in each run.
  scene_tests::FrozenClock clock(*g_Kernel->GetTimer());
  const testing_support::TestImage image = m_app.DrawScene(
      [&] {
        renderer.MatSetProj(camera.Projection(320.0f / 240.0f, 5.0f, 4000.0f));
        renderer.MatSet(camera.ViewMatrix());
        renderer.SetZbState(rend::ZB_ON, false);
        world.Render();
      },
      0xFF8AB4D8u);
  // Never added to the scene; it only serves to ask which layer static models are counted in.
  NodeStaticModel model;
  EXPECT_GT(world.GetSceneGraph().GetVisibleCount(SceneGraph::LayerOf(model)), 10);
  // A channel may be off by up to 12, and 320 of the 76800 pixels, about 0.4 percent, may be off
  // by more.
  reference_images::ExpectMatchesReference(image, "engine/scene/greenvale_village", 12, {}, 320);
  world.Unload();
}

TEST(WorldSunTest, SunStandsAtItsAzimuthAndElevation) {
  // The sun's position is plain arithmetic on the level's angles, so no renderer is needed.
  World world(nullptr);
  world.GetLevel()->m_sunAzimuth = 45.0f;
  world.GetLevel()->m_sunAscention = 53.0f;
  const CVector sun = world.GetSunPosition(0.0f);
  EXPECT_NEAR(sun.length(), 20000.0f, 0.5f);
  EXPECT_NEAR(sun.x, sun.y, 0.01f);
  // The factor turns degrees into radians. At 53 degrees the height is 20000 x 0.7986, about
  // 15973, and x and y are equal because the azimuth is 45.
  EXPECT_NEAR(sun.z, 20000.0f * std::sin(53.0f * 0.017453292f), 0.5f);
  const CVector turned = world.GetSunPosition(45.0f);
  // A turn of 45 degrees on top of the azimuth of 45 brings the sun onto the positive x axis.
  EXPECT_NEAR(turned.y, 0.0f, 0.01f);
  EXPECT_GT(turned.x, 0.0f);
}

}  // namespace
