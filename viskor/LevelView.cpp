#include "viskor/LevelView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/Console.h"
#include "core/EngineCfg.h"
#include "core/IRenderer.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/ConsoleArgs.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "engine/scene/Client.h"
#include "engine/scene/World.h"
#include "engine/scene/vokLevel.h"
#include "viskor/LevelGame.h"

namespace {

constexpr const char* kLevelOption = "-level";
constexpr const char* kSceneOption = "-loadScene";
constexpr const char* kSeedOption = "-seed";
constexpr const char* kFixedStepOption = "-fixedStep";
// The camera sees from the frustum's near plane to a little beyond its farthest ring.
constexpr float kNearPlane = 5.0f;
constexpr float kFarMargin = 2.0f;

vokConsole* Console() { return g_Kernel->GetEngineCfg().m_console; }

// The argument after the option; empty when the option or its argument is missing.
CStr OptionValue(const std::vector<CStr>& args, const char* option) {
  const auto found = std::find(args.begin(), args.end(), CStr(option));
  if (found == args.end() || found + 1 == args.end()) return CStr();
  return *(found + 1);
}

// A saved scene written after the start lies outside what the file system scanned then: a
// file on the disk is read by its absolute path, anything else by its data name.
CStr DiskScenePath(const CStr& name) {
  std::string path = name.c_str();
  std::replace(path.begin(), path.end(), '\\', '/');
  std::error_code error;
  if (path.empty() || !std::filesystem::is_regular_file(path, error)) return name;
  return CStr(std::filesystem::absolute(path, error).c_str());
}

// A seed is a whole decimal number from 0 to 2^32 - 1.
bool ParseSeed(const CStr& text, uint32_t& seed) {
  if (text.empty() || text.length() > 10) return false;
  uint64_t value = 0;
  for (const char* c = text.c_str(); *c; ++c) {
    if (*c < '0' || *c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(*c - '0');
  }
  if (value > UINT32_MAX) return false;
  seed = static_cast<uint32_t>(value);
  return true;
}

// A step is a decimal number of seconds within the bounds, taken in whole milliseconds; 0 for
// anything else.
uint32_t ParseFixedStepMs(const CStr& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const double seconds = std::strtod(begin, &end);
  if (text.empty() || end != begin + text.length() || !std::isfinite(seconds)) return 0;
  if (seconds < LevelView::kMinFixedStep || seconds > LevelView::kMaxFixedStep) return 0;
  return static_cast<uint32_t>(std::lround(seconds * 1000.0));
}

}  // namespace

LevelView::LevelView(IRenderer* renderer, const Options& options)
    : m_renderer(renderer), m_options(options), m_client(std::make_unique<Client>(renderer)) {
  m_client->CreateWorld();
  m_world = m_client->GetWorld();
  Client::SetCurrent(m_client.get());
  if (vokConsole* console = Console()) {
    console->RegisterCommand("saveWorld", CMD_SAVE_WORLD, this);
    console->RegisterCommand("saveScene", CMD_SAVE_SCENE, this);
  }
}

LevelView::~LevelView() {
  if (vokConsole* console = Console()) console->UnregisterCommands(this);
  m_game.reset();
  m_world->Unload();
  if (Client::Current() == m_client.get()) Client::SetCurrent(nullptr);
}

World* LevelView::GetWorld() const { return m_world; }

void LevelView::SetPacketHandler(LevelGame::PacketHandler handler) {
  m_packetHandler = std::move(handler);
  if (m_game) m_game->SetPacketHandler(m_packetHandler);
}

CStr LevelView::LevelFileFromArgs(const std::vector<CStr>& args) { return OptionValue(args, kLevelOption); }

LevelView::Options LevelView::OptionsFromArgs(const std::vector<CStr>& args) {
  Options options;
  options.LevelFile = OptionValue(args, kLevelOption);
  options.SceneFile = OptionValue(args, kSceneOption);
  if (std::find(args.begin(), args.end(), CStr(kFixedStepOption)) != args.end()) {
    const CStr step = OptionValue(args, kFixedStepOption);
    options.FixedStepMs = ParseFixedStepMs(step);
    if (options.FixedStepMs == 0) VOK_LOG(LOG_INFO, CStr("-fixedStep: not a step from 0.001 to 0.25 seconds: ") + step);
  }
  if (std::find(args.begin(), args.end(), CStr(kSeedOption)) == args.end()) return options;
  const CStr seed = OptionValue(args, kSeedOption);
  options.HasSeed = ParseSeed(seed, options.Seed);
  if (!options.HasSeed) VOK_LOG(LOG_INFO, CStr("-seed: not a seed from 0 to 4294967295: ") + seed);
  return options;
}

void LevelView::Load() {
  if (!m_world->Load(m_options.LevelFile, m_camera, false)) {
    VOK_LOG(LOG_INFO, CStr("-level: the level ") + m_options.LevelFile + " did not load");
    return;
  }
  const vokLevel* level = m_world->GetLevel();
  if (!level || !LevelGame::HasServerScene(*level)) return;
  // Without a seed the game differs from run to run, as a player's game does.
  Random::Process().Seed(m_options.HasSeed ? m_options.Seed : g_Kernel->GetTimer()->GetRealTime());
  m_game = std::make_unique<LevelGame>(*m_client);
  m_game->SetPacketHandler(m_packetHandler);
  m_game->Start(*level, DiskScenePath(m_options.SceneFile));
}

void LevelView::FrameMove() {
  if (!m_loadTried) {
    m_loadTried = true;
    Load();
  }
  if (m_game) m_game->FrameMove();
  if (!m_world->IsLoaded()) return;
  m_world->Update();
  const Timer* timer = g_Kernel->GetTimer();
  m_world->UpdateDemo(m_camera, timer ? timer->m_frameTime / 1000.0 : 0.0);
}

void LevelView::ApplyCamera() {
  const rend::Viewport viewport = m_renderer->GetViewport();
  const float aspect = viewport.Height ? static_cast<float>(viewport.Width) / static_cast<float>(viewport.Height) : 1.0f;
  const float farPlane = static_cast<float>(m_world->m_viewCells + kFarMargin) * SceneGraph::CELL_UNITS;
  m_renderer->MatSetProj(m_camera.Projection(aspect, kNearPlane, farPlane));
  m_renderer->MatSet(m_camera.ViewMatrix());
}

// The frame starts in the level's fog colour, where nothing of the world is drawn.
void LevelView::Render() {
  if (!m_renderer || !m_world->IsLoaded()) return;
  m_renderer->ClearViewport(rend::CLEAR_TARGET, m_world->GetLevel()->m_fogColor);
  ApplyCamera();
  m_world->Render();
}

void LevelView::OnCommand(int32_t id, const ConsoleArgs& args) {
  if (id == CMD_SAVE_WORLD) m_world->SaveWorld(CStr(World::kSavedWorldFile));
  if (id != CMD_SAVE_SCENE) return;
  const CStr file = args.Get(1);
  if (file.empty()) {
    VOK_LOG(LOG_INFO, "saveScene: name the file to save the game in");
  } else if (!m_game) {
    VOK_LOG(LOG_INFO, CStr("saveScene: cannot save ") + file + " (no game is running)");
  } else {
    m_game->SaveScene(file);
  }
}
