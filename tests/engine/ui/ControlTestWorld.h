#pragma once
// What the control tests share: an application (the window station) drawing through a
// FakeRenderer on a 1024 by 768 viewport, so pixels and UI units agree; skins read into the
// station's UI server; a parent window that records the commands it receives; input sent
// through the station as the main loop would; and the quads a drawing left in the renderer.

#include <string>
#include <vector>

#include "core/AppEvent.h"
#include "engine/ui/GfxServer.h"
#include "engine/ui/Wnd.h"
#include "support/EngineTest.h"
#include "support/FakeRenderer.h"
#include "support/PumpedApplication.h"
#include "support/ScreenQuads.h"

namespace control_tests {

// One command as the parent's OnCommand received it.
struct ReceivedCommand {
  Wnd* sender = nullptr;
  int32_t id = 0;
  int32_t param = 0;
};

// A window of the Base class that records every command it receives.
template <class Base>
class CommandRecorder final : public Base {
 public:
  int OnCommand(Wnd* sender, int32_t id, int32_t param) override {
    commands.push_back({sender, id, param});
    return 1;
  }
  std::vector<ReceivedCommand> commands;
};

// The parent of the controls under test: the whole screen.
using RecordingParent = CommandRecorder<Wnd>;

using DrawnQuad = testing_support::DrawnQuad;

class ControlWorld {
 public:
  ControlWorld();
  ~ControlWorld();
  ControlWorld(const ControlWorld&) = delete;
  ControlWorld& operator=(const ControlWorld&) = delete;

  // Reads frames.xml sections into the station's UI server; its result.
  int LoadThemes(const char* frames, const char* backgrounds, const char* panes, const char* scrolls);
  // The skins of the tests: panes "defaultWnd", "defaultBtn", "defaultCheck", "line3" (bar
  // width 4) whose variant backgrounds are textures named after the pane and the variant
  // ("btn-out.tga", "btn-down.tga", ...), and the scroll skin "Scroll1" (bar width 20, thumb
  // 30).
  void LoadStandardThemes();
  // Writes a file into the world's temporary folder; its absolute path.
  CStr WriteFile(const std::string& name, const std::string& text) const;
  // A list font at handles 0 and 1: every character 6 wide and 16 high (UI units).
  void LoadFixedFont();

  // Makes the control a created child of the parent at rect; the control.
  template <class Control>
  Control* Add(Control* control, const CStrW& caption, uint32_t style, const CRect& rect, int32_t id) {
    control->Create(caption, style, rect, id);
    parent->AddChild(control);
    return control;
  }

  // Input through the station, in UI units (screen coordinates).
  int Mouse(int32_t type, float x, float y, int32_t data = 0);
  int MoveTo(float x, float y, float dx = 1.0f, float dy = 0.0f);
  int Press(float x, float y) { return Mouse(AE_LBUTTON, x, y, 1); }
  int Release(float x, float y) { return Mouse(AE_LBUTTON, x, y, 0); }
  int Wheel(float x, float y, int32_t steps) { return Mouse(AE_WHEEL, x, y, steps); }
  int Key(uint16_t code, bool pressed);
  // Runs the main loop until the events posted so far are handled.
  void Pump();
  // The commands the parent received so far, after pumping; then forgets them.
  std::vector<ReceivedCommand> TakeCommands();

  // Draws the window as the station's drawing pass does, clipped to its own rectangle (the
  // window only, not its children).
  void Draw(Wnd* wnd);
  void ClearCalls();
  std::vector<DrawnQuad> Quads();
  // Names of the textures the renderer bound on stage 0 since the last ClearCalls.
  std::vector<std::string> BoundTextures();

  FakeRenderer fake;
  testing_support::PumpedApplication app;
  RecordingParent* parent = nullptr;

 private:
  testing_support::TempDir m_dir;
  testing_support::ScreenQuads m_screen{fake};
};

}  // namespace control_tests
