#pragma once
// The game view on a level as the program plays it. The application object is started
// headless on the real plug-ins in a game folder holding the sample data; the client loads the
// level into its world and starts its game server; every frame steps the game time by a fixed
// step and runs the client's own frame (the server's packets through its dispatch into the
// mirrors and on to the scene, the camera, the server's tick) and its drawing from the game
// view's camera, which fills the lists rectangle selection reads. Input goes through the default bindings; the
// commands the view posts wait on the local transport until the next frame's server tick takes
// them.
//
// The level is the sample's ground with a scene of the test's own on its flat north-east
// plain: the mage, two troops of his ("Left" and "Right", three swordsmen each) and, further
// south, a troop of his enemy ("Foe"); the level's triggers are left out.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameServer.h"
#include "Server/net/SmartNetManager.h"
#include "Server/player/GPlayer.h"
#include "Server/units/GTroop.h"
#include "Server/units/GUnit.h"
#include "core/EngineCfg.h"
#include "core/FileSystem.h"
#include "core/IRenderer.h"
#include "core/Kernel.h"
#include "core/Timer.h"
#include "engine/items/ApplicationItemServers.h"
#include "engine/scene/Client.h"
#include "engine/scene/SceneClasses.h"
#include "engine/scene/World.h"
#include "support/AppHarness.h"
#include "support/EngineTest.h"
#include "core/Random.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/ClientLevelGame.h"
#include "viskor/client/InGameWindows.h"
#include "viskor/client/ViewInput.h"

namespace level_tests {

inline constexpr const char* kLevel = "data\\maps\\orders.ssl";
inline constexpr uint32_t kStepMs = 50;
// The fog of war is renewed every this many frames.
inline constexpr int kFogRenewalFrames = 20;

// Own swordsmen stand at y 540 to 580, the enemy's at 880 to 920: further apart than a
// swordsman sees.
inline constexpr const char* kScene = R"xml(<?xml version="1.0" encoding="windows-1251" standalone="yes" ?>
<Scene ExpEqualValue="500000.000">
    <Version Number="1.0" />
    <relationship />
    <object ModelName="Player1" name="Player1" pos="(1760.000,620.000,0.000)" Belong="1" cur_exp="1000" />
    <object ModelName="Army" name="Wardens" pos="(1840.000,560.000,0.000)" Belong="1">
        <object ModelName="Swordsmen" name="Left" pos="(1800.000,560.000,0.000)" Belong="1">
            <object ModelName="Swordsman" pos="(1780.000,540.000,0.000)" Belong="1" />
            <object ModelName="Swordsman" pos="(1820.000,540.000,0.000)" Belong="1" />
            <object ModelName="Swordsman" pos="(1800.000,580.000,0.000)" Belong="1" />
        </object>
        <object ModelName="Swordsmen" name="Right" pos="(1900.000,560.000,0.000)" Belong="1">
            <object ModelName="Swordsman" pos="(1880.000,540.000,0.000)" Belong="1" />
            <object ModelName="Swordsman" pos="(1920.000,540.000,0.000)" Belong="1" />
            <object ModelName="Swordsman" pos="(1900.000,580.000,0.000)" Belong="1" />
        </object>
    </object>
    <object ModelName="Army" name="Raiders" pos="(1980.000,900.000,0.000)" Belong="2">
        <object ModelName="Swordsmen" name="Foe" pos="(1980.000,900.000,0.000)" Belong="2">
            <object ModelName="Swordsman" pos="(1960.000,880.000,0.000)" Belong="2" />
            <object ModelName="Swordsman" pos="(2000.000,880.000,0.000)" Belong="2" />
            <object ModelName="Swordsman" pos="(1980.000,920.000,0.000)" Belong="2" />
        </object>
    </object>
</Scene>
)xml";

// The sample data in a game folder of its own, with the test's level beside the sample's; the
// scene's classes and the item servers supplied as the program supplies them before it makes
// its application object.
class LevelFolder : private testing_support::AppHarnessRoot {
 public:
  explicit LevelFolder(const char* scene = kScene) : AppHarnessRoot(testing_support::AppHarnessOptions{}) {
    SupplySceneClasses();
    InstallItemServers();
    const std::filesystem::path maps = std::filesystem::path(m_root.Path()) / "data" / "maps";
    std::string level = testing_support::ReadFile((maps / "greenvale.ssl").string());
    Replace(level, "<Key name=\"SERVERDYN\">scene.xml</Key>", "<Key name=\"SERVERDYN\">orders.xml</Key>");
    Replace(level, "<Key name=\"TRIGGERSNAME\">triggers.xml</Key>", "");
    std::ofstream(maps / "orders.ssl", std::ios::binary) << level;
    std::ofstream(maps / "greenvale" / "orders.xml", std::ios::binary) << scene;
    // The file system lists the files of the data folder as it found them.
    g_Kernel->GetFileSystem()->Reset("data\\datasources.txt", true);
  }

 private:
  static void Replace(std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at == std::string::npos) {
      ADD_FAILURE() << "LevelFolder: the sample level has no " << from;
      return;
    }
    text.replace(at, from.size(), to);
  }
};

// What the view writes to the in-game message log.
class LogWindows final : public InGameWindows {
 public:
  void LogAddText(const CStrW& text) override { lines.push_back(text); }
  std::vector<CStrW> lines;
};

class LevelGameView : public ::testing::Test, protected client_tests::ViewInput {
 protected:
  // The level's scene is kScene unless the test gives its own.
  explicit LevelGameView(const char* scene = kScene) : ViewInput(m_game), m_folder(scene) {
    vokApplication::SetPluginFolder(VISKORD_PLUGIN_DIR);
    g_Kernel->GetTimer()->SetFixedStep(kStepMs);
    // The test program opened the log already; init opening it again is the one assertion
    // expected here.
    testing_support::AssertCapture asserts;
    m_started = m_game.init(CStr("data\\config.cfg"), nullptr, CStr(testing_support::TestLogPath().c_str()), CStr(""));
    m_game.SetInGameWindows(&m_windows);
    m_fogOfWar = g_Kernel->GetEngineCfg().m_FogOfWar.GetInt();
    // Only the tests that read the picture draw it (DrawPictures): the others follow the game,
    // the scene's lists and the windows, and their frames are many times faster with the
    // device's draws left out.
    g_Kernel->GetEngineCfg().m_vidRenderToNull.SetInt(1);
  }
  ~LevelGameView() override {
    if (m_game.IsGameInitialised()) {
      m_game.CleanLevel(true);
      m_game.GameDone();
    }
    m_game.SetInGameWindows(nullptr);
    m_game.GetMirrors().Clear();
    if (m_started) m_game.Shutdown();
    g_Kernel->GetEngineCfg().m_FogOfWar.SetInt(m_fogOfWar);
    g_Kernel->GetEngineCfg().m_vidRenderToNull.SetInt(0);
    g_Kernel->GetTimer()->SetFixedStep(0);
    vokApplication::SetPluginFolder("");
    GameMode = GS_SUSPENDED;
    CommandState = CS_NONE;
    SelectedTroops.clear();
    m_LocalBelong = 1000;
  }

  void SetUp() override {
    ASSERT_TRUE(m_started) << "see " << testing_support::TestLogPath();
    // The main menu's level the start-up loaded goes first.
    if (m_game.IsGameInitialised()) {
      m_game.CleanLevel(true);
      m_game.GameDone();
    }
    Random::Process().Seed(7);
    m_game.GetState().netMode = 0;
    m_game.GameInit();
    ASSERT_TRUE(m_game.LoadLevel(CStr(kLevel), CStr(), 0, true)) << "the level did not load";
    m_game.ShowLoadedLevel();
    GameMode = GS_GAME;
    CommandState = CS_NONE;
    m_CursorKind = 0;
    m_FollowedTroop = -1;
    m_SpellId = -1;
    m_SpellType = 0;
    SelectedTroops.clear();
    Frame();
    LookAt(CVector(1880.0f, 720.0f, 0.0f));
    // The player information of the first frames names the local player; the units' nodes
    // learn whose they are, which picking goes by, at the next renewal of the fog of war.
    Frames(kFogRenewalFrames);
    ASSERT_NE(m_LocalBelong, 1000);
  }

  // The frames from now on draw their picture on the device, or draw nothing.
  static void DrawPictures(bool drawn = true) { g_Kernel->GetEngineCfg().m_vidRenderToNull.SetInt(drawn ? 0 : 1); }
  // The frames while it lives draw their picture.
  struct PicturesDrawn {
    PicturesDrawn() { DrawPictures(); }
    ~PicturesDrawn() { DrawPictures(false); }
    PicturesDrawn(const PicturesDrawn&) = delete;
    PicturesDrawn& operator=(const PicturesDrawn&) = delete;
  };

  // The camera looks down at the ground point from the game camera's own bounds (the plain is
  // flat): the steepest pitch it allows and nearly its greatest height, which it keeps.
  void LookAt(const CVector& point) {
    constexpr float kPitch = 0.5f;
    constexpr float kHeight = 240.0f;
    g_viewCamera.yaw = 0.0f;
    g_viewCamera.pitch = kPitch;
    g_viewCamera.roll = 0.0f;
    const CVector ground(point.x, point.y, World()->GetHeight(point.x, point.y, -1, true));
    g_viewCamera.SetPosition(ground - g_viewCamera.Direction() * (kHeight / std::sin(kPitch)));
    m_game.GetCamera().distance = kHeight;
  }

  // One frame of the program: the game time's step, the level's game and scene, the picture.
  void Frame() {
    g_Kernel->GetTimer()->NewFrame();
    m_game.FrameMove();
    IRenderer* renderer = m_game.GetRenderer();
    if (!renderer->BeginScene()) return;
    m_game.Render(true);
    renderer->EndScene();
    renderer->PresentScene();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }

  // Any key, as the player presses it on the loading screen.
  void PressAKey() {
    AppEvent key{};
    key.data0 = static_cast<int32_t>(16u << 24);
    key.type = AE_KEYDOWN;
    m_game.OnEvent(key);
    key.type = AE_KEYUP;
    m_game.OnEvent(key);
  }

  ::World* World() const { return m_game.GetClient()->GetWorld(); }
  GameServer& Server() const { return *m_game.GetLevelGame()->GetServer(); }
  GObjContainer& Objects() const { return *Server().GetContainer(); }
  GPlayer& Mage() const { return *RT_DYNCAST(Objects().GetEntityByObjName(CStr("Player1")), GPlayer); }
  GTroop& Troop(const char* name) const { return *RT_DYNCAST(Objects().GetEntityByObjName(CStr(name)), GTroop); }
  int32_t Model(const char* name) const { return Objects().m_Models.GetModelNum(CStr(name)); }
  static bool Selected(const GObj& object) { return (object.m_Flags & GOBJ_SELECTED) != 0; }
  // The troop's position in client units.
  static CVector ClientPos(const GObj& object) { return GObj::ServerToClient(object.m_Pos); }

  // The pixel that shows the point, as the renderer projects it.
  static std::pair<int32_t, int32_t> Pixel(IRenderer& renderer, const CVector& point) {
    const CVector screen = renderer.Project(point - renderer.MatGetOrgInv());
    return {static_cast<int32_t>(screen.x), static_cast<int32_t>(screen.y)};
  }
  std::pair<int32_t, int32_t> PixelOfGround(float x, float y) const {
    return Pixel(*m_game.GetRenderer(), CVector(x, y, World()->GetHeight(x, y, -1, true)));
  }
  // The middle of the unit's scene node on screen.
  std::pair<int32_t, int32_t> PixelOfUnit(int32_t unitId) const {
    const Node* node = Client::Current()->FindNode(unitId);
    EXPECT_NE(node, nullptr) << "unit " << unitId << " has no scene node";
    if (!node) return {-1, -1};
    const float middle = (node->m_groupBox.min.z + node->m_groupBox.max.z) * 0.5f;
    return Pixel(*m_game.GetRenderer(), node->m_worldPos + CVector(0.0f, 0.0f, middle));
  }
  std::vector<int32_t> UnitIds(const GTroop& troop) const {
    std::vector<int32_t> ids;
    for (const auto& entry : troop.GetUnits()) ids.push_back(entry.Unit->m_ObjID);
    return ids;
  }

  // The commands waiting for the server's next tick.
  std::vector<client_tests::SentCommand> Posted() const {
    return client_tests::ReadCommands(SmartNetManager::g_NetManager->ClientToServer());
  }

  LevelFolder m_folder;
  CVokaris m_game;
  bool m_started = false;
  int32_t m_fogOfWar = 0;
  LogWindows m_windows;
};

}  // namespace level_tests
