#include "viskor/LevelView.h"

#include <algorithm>
#include <vector>

#include "core/Console.h"
#include "core/EngineCfg.h"
#include "core/IRenderer.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/Timer.h"
#include "engine/scene/World.h"
#include "engine/scene/vokLevel.h"

namespace {

constexpr const char* kLevelOption = "-level";
// The camera sees from the frustum's near plane to a little beyond its farthest ring.
constexpr float kNearPlane = 5.0f;
constexpr float kFarMargin = 2.0f;

vokConsole* Console() { return g_Kernel->GetEngineCfg().m_console; }

}  // namespace

LevelView::LevelView(IRenderer* renderer, const CStr& levelFile)
    : m_renderer(renderer), m_levelFile(levelFile), m_world(std::make_unique<World>(renderer)) {
  if (vokConsole* console = Console()) console->RegisterCommand("saveWorld", CMD_SAVE_WORLD, this);
}

LevelView::~LevelView() {
  if (vokConsole* console = Console()) console->UnregisterCommands(this);
  if (m_world) m_world->Unload();
}

CStr LevelView::LevelFileFromArgs(const std::vector<CStr>& args) {
  const auto option = std::find(args.begin(), args.end(), CStr(kLevelOption));
  if (option == args.end() || option + 1 == args.end()) return CStr();
  return *(option + 1);
}

void LevelView::FrameMove() {
  if (!m_loadTried) {
    m_loadTried = true;
    if (!m_world->Load(m_levelFile, m_camera, false)) {
      VOK_LOG(LOG_INFO, CStr("-level: the level ") + m_levelFile + " did not load");
    }
  }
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

void LevelView::OnCommand(int32_t id, const ConsoleArgs&) {
  if (id == CMD_SAVE_WORLD) m_world->SaveWorld(CStr(World::kSavedWorldFile));
}
