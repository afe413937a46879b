// The application's item servers on the started engine: they are made in their fixed order,
// the lights server holds the lens flares of the sample data, the console command writes the
// six level servers' list, and loading refuses a list it cannot use.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "core/Console.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Profiler.h"
#include "core/XmlDocument.h"
#include "core/ref_ptr.h"
#include "engine/app/ServerList.h"
#include "engine/items/ItemServers.h"
#include "engine/items/LightsServer.h"
#include "engine/items/SelectionIndicatorServer.h"
#include "engine/items/SpritesServer.h"
#include "engine/items/StaticModelsServer.h"
#include "engine/scene/FlareTextures.h"
#include "support/AppHarness.h"

namespace {

using testing_support::AppHarness;
using testing_support::AppHarnessOptions;

AppHarnessOptions SmallScreen() {
  AppHarnessOptions options;
  options.width = 320;
  options.height = 240;
  return options;
}

// The order is compared as a whole list, and the casts then check that each slot holds the right
// class. Slots are read only after Started, since the servers come with the engine's start.
TEST(ApplicationServersTest, MakesTheSevenServersInTheirOrderAndSetsEachUp) {
  EXPECT_EQ(std::vector<ItemServerSlot>(std::begin(kServerCreationOrder), std::end(kServerCreationOrder)),
            (std::vector<ItemServerSlot>{SERVER_STATIC_MODELS, SERVER_ANIMATED_MODELS, SERVER_LIGHTS, SERVER_SPRITES,
                                         SERVER_SELECTION, SERVER_PARTICLES, SERVER_SOUNDS}));
  AppHarness app(SmallScreen());
  ASSERT_TRUE(app.Started());
  EXPECT_NE(dynamic_cast<StaticModelsServer*>(app.GetServer(SERVER_STATIC_MODELS)), nullptr);
  EXPECT_NE(dynamic_cast<AnimatedModelsServer*>(app.GetServer(SERVER_ANIMATED_MODELS)), nullptr);
  EXPECT_NE(dynamic_cast<LightsServer*>(app.GetServer(SERVER_LIGHTS)), nullptr);
  EXPECT_NE(dynamic_cast<SpritesServer*>(app.GetServer(SERVER_SPRITES)), nullptr);
  EXPECT_NE(dynamic_cast<SelectionIndicatorServer*>(app.GetServer(SERVER_SELECTION)), nullptr);
  EXPECT_NE(dynamic_cast<ParticlesServer*>(app.GetServer(SERVER_PARTICLES)), nullptr);
  EXPECT_NE(dynamic_cast<SoundsServer*>(app.GetServer(SERVER_SOUNDS)), nullptr);
  for (ItemServerSlot slot : kServerCreationOrder) EXPECT_TRUE(app.GetServer(slot)->IsInitialised()) << slot;
  // GetItemByName returns an item's index, so these two lines also fix the place of the built-in
  // items.
  EXPECT_EQ(app.GetServer(SERVER_SELECTION)->GetItemByName("LSI_ARROW"), 3);
  EXPECT_EQ(app.GetServer(SERVER_LIGHTS)->GetItemByName("PointLightSource"), 0);

  // The timing sections of the servers follow the application's own, in creation order.
  std::vector<std::string> sections;
  ProfilerStack& profilers = app.GetProfilers();
  for (uint32_t id = 0; id < profilers.m_numProfilers; ++id) sections.push_back(profilers.Get(id)->m_name.c_str());
  // There must be exactly one "light" section with "sprites" right behind it, as SERVER_SPRITES
  // follows SERVER_LIGHTS in the creation order.
  const auto light = std::find(sections.begin(), sections.end(), "light");
  ASSERT_NE(light, sections.end());
  EXPECT_EQ(std::count(sections.begin(), sections.end(), "light"), 1);
  // Guards the next line, which would read past the end if "light" came last.
  ASSERT_NE(light + 1, sections.end());
  EXPECT_EQ(*(light + 1), "sprites");
}

// The real renderer finds the flare files of the sample data and the glow texture holds its
// falloff: white in the middle, black at the corner.
TEST(ApplicationServersTest, TheLightsServerLoadsTheFlaresAndMakesTheGlow) {
  AppHarness app(SmallScreen());
  ASSERT_TRUE(app.Started());
  IRenderer* renderer = app.GetRenderer();
  const FlareTextures& flares = GetFlareTextures();
  for (int k = 0; k < kFlareCount; ++k) {
    ASSERT_NE(flares.flares[k], rend::INVALID_HANDLE) << k;
    int width = 0;
    int height = 0;
    renderer->GetTrueDims(flares.flares[k], width, height);
    EXPECT_EQ(width, 64) << k;
    EXPECT_EQ(height, 64) << k;
    CStr name;
    renderer->GetTextureName(flares.flares[k], name);
    // The file name has to carry the same number as the slot, so flares loaded in the wrong order
    // fail here.
    EXPECT_NE(std::string(name.c_str()).find("flare" + std::to_string(k)), std::string::npos) << name.c_str();
  }
  EXPECT_NE(flares.glow, rend::INVALID_HANDLE);

  auto* lights = dynamic_cast<LightsServer*>(app.GetServer(SERVER_LIGHTS));
  ASSERT_NE(lights, nullptr);
  // One 32-bit value for each pixel of the 64 by 64 glow. The download fills the buffer, so its
  // size has to follow the texture's.
  std::vector<unsigned int> pixels(64 * 64);
  ASSERT_TRUE(renderer->DownloadTexImageRgba8888(pixels.data(), lights->GetGlowTexture()));
  // Row 32, column 32 is index 2080, the middle. The mask leaves the top byte out of the
  // comparison.
  EXPECT_EQ(pixels[32 * 64 + 32] & 0xFFFFFFu, 0xFFFFFFu);
  EXPECT_EQ(pixels[0] & 0xFFFFFFu, 0u);
  // Eight pixels right of the middle, at index 2088, the low byte has fallen from 255 to 167. This
  // pins the shape of the falloff, which the middle and the corner alone would not.
  EXPECT_EQ(pixels[32 * 64 + 40] & 0xFFu, 167u);
}

// The sample sprites load from the shared server list every world reads.
TEST(ApplicationServersTest, TheSampleGroundSpritesLoad) {
  AppHarness app(SmallScreen());
  ASSERT_TRUE(app.Started());
  // Capturing has to begin before the load, or its complaints would be missed.
  testing_support::LogCapture log;
  ASSERT_TRUE(app.LoadServers("data\\models\\commonservers.xml", false));
  EXPECT_FALSE(log.Contains("cannot read")) << log.Lines().size();
  DataServer* sprites = app.GetServer(SERVER_SPRITES);
  ASSERT_EQ(sprites->GetItemCount(), 3);
  // Index 2 is the last of the three sprites.
  EXPECT_EQ(sprites->GetItemByName("SHADOW"), 2);
  for (const char* name : {"scorch", "rune", "shadow"}) {
    // The texture is asked for by path, apart from the server, to check that the file itself can
    // be read and has the expected size. Each handle obtained here is released at the end of its
    // round.
    rend::TexHandle texture = app.GetRenderer()->AddTexture(CStr("data\\models\\sprites\\") + name + ".tga", 0);
    ASSERT_NE(texture, rend::INVALID_HANDLE) << name;
    int width = 0;
    int height = 0;
    app.GetRenderer()->GetTrueDims(texture, width, height);
    EXPECT_EQ(width, 64) << name;
    EXPECT_EQ(height, 64) << name;
    app.GetRenderer()->ReleaseTexture(texture);
  }
}

TEST(ApplicationServersTest, SaveServersCommandWritesTheSixLevelServers) {
  AppHarness app(SmallScreen());
  ASSERT_TRUE(app.Started());
  // The command takes no file name; it writes servers1.xml into the harness's root directory.
  g_Kernel->GetEngineCfg().m_console->ExecuteLine(CStr("/saveServers"));

  ref_ptr<XmlDocument> document = ReadXmlFile((app.Root() + "/servers1.xml").c_str(), nullptr);
  ASSERT_TRUE(document);
  // One empty node serves as a cursor: FirstChild and NextSibling move it instead of returning a
  // new node, which is why it is passed to its own methods.
  ref_ptr<XmlNode> cursor = document->CreateNode(XML_NONE, nullptr);
  ASSERT_TRUE(document->FirstChild(cursor.get(), "Servers"));
  // A null name matches any element, so an unexpected entry is met in the loop and not skipped.
  cursor->FirstChild(cursor.get(), nullptr);
  for (const char* name : kServerListNames) {
    ASSERT_FALSE(cursor->IsNull());
    EXPECT_STREQ(cursor->GetValue(), name);
    cursor->NextSibling(cursor.get(), nullptr);
  }
  // Moving past the last sibling leaves the cursor null, so a seventh entry would fail here.
  EXPECT_TRUE(cursor->IsNull());
}

// The console outlives each application: the second one's command must reach the second one.
TEST(ApplicationServersTest, ASecondApplicationAnswersTheSaveServersCommand) {
  { AppHarness first(SmallScreen()); }
  // The first application is already gone, as its block has closed. A command still bound to it
  // would not write into this one's root.
  AppHarness app(SmallScreen());
  ASSERT_TRUE(app.Started());
  g_Kernel->GetEngineCfg().m_console->ExecuteLine(CStr("/saveServers"));
  EXPECT_TRUE(ReadXmlFile((app.Root() + "/servers1.xml").c_str(), nullptr));
}

TEST(ApplicationServersTest, LoadsAListAndRefusesOneWithoutServers) {
  AppHarness app(SmallScreen());
  ASSERT_TRUE(app.Started());
  testing_support::TempDir dir;
  // Naming a single server is enough for a list to be accepted; what loading insists on is the
  // Servers element, which the second file lacks.
  dir.Write("good.xml", "<Servers><SoundsServer/></Servers>");
  dir.Write("bad.xml", "<Things/>");
  EXPECT_TRUE(app.LoadServers(dir.File("good.xml").c_str(), true));
  EXPECT_TRUE(app.LoadServers(dir.File("good.xml").c_str(), false));
  // Begins after the two good loads, so the message can only come from the refused list.
  testing_support::LogCapture log;
  EXPECT_FALSE(app.LoadServers(dir.File("bad.xml").c_str(), false));
  EXPECT_TRUE(log.Contains("Load servers: cannot find Servers"));
  app.EndServersLoading();
}

}  // namespace
