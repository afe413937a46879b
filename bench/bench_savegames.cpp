// Saving and loading a game through the save slots on the real plug-ins, with 1,000 and 5,000
// game objects on the sample ground (troops of three swordsmen each), against the plain work
// inside them: the server writing its scene file, and the level loaded from that file. The
// counters give the slot's file sizes in bytes.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "bench/SampleFolder.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "Server/gameserver/GameServer.h"
#include "engine/items/ApplicationItemServers.h"
#include "engine/scene/SceneClasses.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/ClientLevelGame.h"
#include "viskor/menus/SaveGames.h"

namespace {

namespace fs = std::filesystem;

// The constructor writes this level file into the sample folder before loading it, so the path
// must stay in step with the crowd.ssl it creates.
constexpr const char* kLevel = "data\\maps\\crowd.ssl";
constexpr const char* kProfile = "Bench";

// A scene of about objects game objects: the mage, one army and its troops of three.
std::string CrowdScene(int objects) {
  std::ostringstream scene;
  scene << "<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\" ?>\n"
        << "<Scene ExpEqualValue=\"500000.000\">\n<Version Number=\"1.0\" />\n<relationship />\n"
        << "<object ModelName=\"Player1\" name=\"Player1\" pos=\"(1760.000,620.000,0.000)\" Belong=\"1\" />\n"
        << "<object ModelName=\"Army\" name=\"Host\" pos=\"(1800.000,600.000,0.000)\" Belong=\"1\">\n";
  // The mage and the army take two objects and each troop takes four, itself and its three
  // swordsmen. The division rounds down: 1000 gives 249 troops and 998 objects, 5000 gives 1249
  // troops and 4998 objects.
  const int troops = (objects - 2) / 4;
  for (int i = 0; i < troops; ++i) {
    // Troops fill rows of 50, 50 units apart. For 5000 objects the last index, 1248, lands in
    // column 48 of row 24, at (2700, 1500). The swordsmen stand at x, x + 10 and x + 20, short of
    // the next troop.
    const float x = 300.0f + static_cast<float>(i % 50) * 50.0f;
    const float y = 300.0f + static_cast<float>(i / 50) * 50.0f;
    scene << "<object ModelName=\"Swordsmen\" pos=\"(" << x << "," << y << ",0.000)\" Belong=\"1\">\n";
    for (int u = 0; u < 3; ++u) {
      scene << "<object ModelName=\"Swordsman\" pos=\"(" << x + 10.0f * static_cast<float>(u) << "," << y
            << ",0.000)\" Belong=\"1\" />\n";
    }
    scene << "</object>\n";
  }
  // The army's element closes only here, so every troop is nested inside it.
  scene << "</object>\n</Scene>\n";
  return scene.str();
}

// Builds a folder with its own crowd level, starts the game on it and keeps both for one benchmark
// run. Starting can fail without an exception, so callers check Ready() before they touch the
// level. The member order matters: the folder is declared first and so outlives the game, and the
// saves are built from the game and destroyed before it.
class CrowdGame {
 public:
  explicit CrowdGame(int objects) : m_folder("bench_savegames") {
    const fs::path maps = m_folder.Root() / "data" / "maps";
    std::ifstream in(maps / "greenvale.ssl", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string level = text.str();
    // The copied level description keeps everything but its scene, which becomes crowd.xml, and
    // its triggers key, which is dropped.
    Replace(level, "<Key name=\"SERVERDYN\">scene.xml</Key>", "<Key name=\"SERVERDYN\">crowd.xml</Key>");
    Replace(level, "<Key name=\"TRIGGERSNAME\">triggers.xml</Key>", "");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the game reads it.
    std::ofstream(maps / "crowd.ssl", std::ios::binary) << level;
    std::ofstream(maps / "greenvale" / "crowd.xml", std::ios::binary) << CrowdScene(objects);
    fs::create_directories(m_folder.Root() / "data" / "profiles" / kProfile);
    g_Kernel->GetFileSystem()->Reset("data\\datasources.txt", true);
    vokApplication::SetPluginFolder(VISKORD_PLUGIN_DIR);
    // Asserts are silenced only while the game initialises. The previous handler goes back before
    // the result is tested, so a failed start restores it too.
    const AssertHandler previous = g_Kernel->SetAssertHandler([](const CStr&, const CStr&) {});
    m_started = m_game.init(CStr("data\\config.cfg"), nullptr, CStr((m_folder.Root() / "viskord.log").c_str()),
                            CStr(""));
    g_Kernel->SetAssertHandler(previous);
    if (!m_started) return;
    // If init already left a game initialised, it is cleaned and ended first, so that GameInit
    // starts afresh.
    if (m_game.IsGameInitialised()) {
      m_game.CleanLevel(true);
      m_game.GameDone();
    }
    m_game.GameInit();
    m_loaded = m_game.LoadLevel(CStr(kLevel), CStr(), 0, true) == 1;
    g_Kernel->GetEngineCfg().m_levFileName.SetValue(kLevel);
    m_game.GetProfile().m_Name = kProfile;
  }
  ~CrowdGame() {
    // Shutdown runs only after a successful init, and before the members are destroyed. GameMode
    // is a global that outlives this object, so it is reset even after a failed start, for the
    // next run in the process.
    if (m_started) m_game.Shutdown();
    GameMode = GS_SUSPENDED;
  }
  CrowdGame(const CrowdGame&) = delete;
  CrowdGame& operator=(const CrowdGame&) = delete;

  bool Ready() const { return m_loaded; }
  CVokaris& Game() { return m_game; }
  SaveGames& Saves() { return m_saves; }
  fs::path Slot() const { return m_folder.Root() / "data" / "profiles" / kProfile / "slot"; }
  fs::path PlainScene() const { return m_folder.Root() / "plain_scene.xml"; }
  int32_t Objects() const { return m_game.GetLevelGame()->GetServer()->GetObjectCount(); }

 private:
  // Replaces the first match only; text without a match stays as it is.
  static void Replace(std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }

  bench_support::SampleFolder m_folder;
  CVokaris m_game;
  SaveGames m_saves{m_game};
  bool m_started = false;
  bool m_loaded = false;
};

double FileBytes(const fs::path& path) {
  // The error code form does not throw on a missing file, so a skipped run reports 0 bytes.
  std::error_code error;
  const auto size = fs::file_size(path, error);
  return error ? 0.0 : static_cast<double>(size);
}

void SaveToSlot(benchmark::State& state) {
  CrowdGame crowd(static_cast<int>(state.range(0)));
  // SkipWithError only marks the run and does not leave the function, hence the further Ready()
  // checks below.
  if (!crowd.Ready()) state.SkipWithError("the level did not load");
  for (auto _ : state) {
    if (!crowd.Ready()) break;
    CStr name("Bench save");
    if (!crowd.Saves().SaveGame(name, CStr("slot"))) state.SkipWithError("the save failed");
  }
  state.counters["objects"] = crowd.Ready() ? crowd.Objects() : 0;
  // Every pass saves to the same slot, so the sizes are those of the last save.
  state.counters["scene_bytes"] = FileBytes(crowd.Slot() / SaveGames::kSceneFile);
  state.counters["view_bytes"] = FileBytes(crowd.Slot() / SaveGames::kViewFile);
  state.counters["info_bytes"] = FileBytes(crowd.Slot() / SaveGames::kInfoFile);
}

// The plain work of a save: the server's scene file alone.
void PlainSceneWrite(benchmark::State& state) {
  CrowdGame crowd(static_cast<int>(state.range(0)));
  if (!crowd.Ready()) state.SkipWithError("the level did not load");
  for (auto _ : state) {
    if (!crowd.Ready()) break;
    crowd.Game().GetLevelGame()->SaveScene(CStr(crowd.PlainScene().string().c_str()));
  }
  state.counters["scene_bytes"] = FileBytes(crowd.PlainScene());
}

void LoadFromSlot(benchmark::State& state) {
  CrowdGame crowd(static_cast<int>(state.range(0)));
  CStr name("Bench save");
  // The one save happens before the timed loop, so only loading is measured. When the level is not
  // ready, the short circuit keeps SaveGame from being called.
  if (!crowd.Ready() || !crowd.Saves().SaveGame(name, CStr("slot"))) state.SkipWithError("the save failed");
  for (auto _ : state) {
    if (!crowd.Ready()) break;
    CStr loaded;
    if (!crowd.Saves().LoadGame(CStr("slot"), 0, loaded)) state.SkipWithError("the load failed");
  }
  state.counters["objects"] = crowd.Ready() ? crowd.Objects() : 0;
}

// The plain work of a load: the level cleaned and loaded again from the scene file.
void PlainSceneLoad(benchmark::State& state) {
  CrowdGame crowd(static_cast<int>(state.range(0)));
  if (!crowd.Ready()) state.SkipWithError("the level did not load");
  const CStr scene(crowd.PlainScene().string().c_str());
  // Written once, untimed; every pass then loads this same scene.
  if (crowd.Ready()) crowd.Game().GetLevelGame()->SaveScene(scene);
  for (auto _ : state) {
    if (!crowd.Ready()) break;
    // The cleaning is timed together with the load. The current level is dereferenced right after
    // it, so it must survive this call.
    crowd.Game().CleanLevel(false);
    crowd.Game().GetLevelGame()->Start(*crowd.Game().GetCurrentLevel(), 0, scene);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The scene classes and item servers are installed before any run, because each run loads a
  // level. That setup is why main is written out here.
  SupplySceneClasses();
  InstallItemServers();
  benchmark::Initialize(&argc, argv);
  const std::pair<const char*, void (*)(benchmark::State&)> runs[] = {
      {"SaveToSlot", SaveToSlot}, {"PlainSceneWrite", PlainSceneWrite}, {"LoadFromSlot", LoadFromSlot},
      {"PlainSceneLoad", PlainSceneLoad}};
  for (const auto& [name, run] : runs) {
    // Four functions at two sizes make eight runs. The fixed count of five passes replaces the
    // library's own choice of iterations.
    benchmark::RegisterBenchmark(name, run)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(5);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
