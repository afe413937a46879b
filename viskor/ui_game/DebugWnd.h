#pragma once
// DebugWnd: the translucent panel of live figures in the top left corner of the game screen,
// for developers and testers: the renderer's triangle counts, the frame times of the client
// and of the local server, the path-search load, the network rate, the time scale, the camera
// and the game's clocks. It is drawn only while shown (the client shows it for "debugMode"
// and the console command "debug" toggles it); its lines are rebuilt from the figures of the
// frame at every draw.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/CVector.h"
#include "core/stringW.h"
#include "engine/ui/Wnd.h"

class CVokaris;

struct DebugFigures {
  CStrW statistics;
  int32_t trianglesPerFrame = 0;
  float framesPerSecond = 0.0f;
  uint32_t clientMs = 0;
  uint32_t serverMs = 0;
  int32_t pathSteps = 0;
  int32_t troopPathSteps = 0;
  uint32_t objects = 0;
  bool serverFlag = false;
  int32_t bytesPerSecond = 0;
  float timeScale = 1.0f;
  int32_t gameMode = -1;
  CVector cameraPosition;
  CVector cameraRotation;
  uint32_t elapsedSeconds = 0;
  int32_t cinematicCounter = 0;
};

struct DebugLine {
  float x = 0.0f;
  float y = 0.0f;
  CStrW text;
};

class DebugWnd final : public Wnd {
 public:
  static constexpr uint32_t kFill = 0x3f7fff7fu;
  using FigureSource = std::function<DebugFigures()>;

  // The window joins the game's open windows, hidden, and leaves them when destroyed.
  DebugWnd(CVokaris& game, FigureSource source);
  ~DebugWnd() override;
  DebugWnd(const DebugWnd&) = delete;
  DebugWnd& operator=(const DebugWnd&) = delete;
  uint32_t Draw(const DrawContext& ctx) override;
  // The lines of the figures, top to bottom.
  static std::vector<DebugLine> Lines(const DebugFigures& figures);

 private:
  CVokaris& m_Game;
  FigureSource m_Source;
};

// "%u" of the value.
CStrW ToWideUnsigned(uint32_t value);
