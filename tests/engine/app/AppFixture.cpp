/*
 * Brings up an active application on a recording renderer with a console of its own, and turns
 * what happened into text that tests can compare. The constructor saves the video mode and console
 * of the shared engine configuration before replacing them, and the destructor puts them back. Key
 * feeds key events to the application; ConsoleLines and FrameCalls read the outcome.
 */
#include "AppFixture.h"

namespace app_test {

AppFixture::AppFixture() {
  m_savedMode[0] = Cfg().m_vidWidth.GetInt();
  m_savedMode[1] = Cfg().m_vidHeight.GetInt();
  m_savedMode[2] = Cfg().m_vidFullScreen.GetInt();
  Cfg().m_vidWidth.SetInt(kWidth);
  Cfg().m_vidHeight.SetInt(kHeight);
  Cfg().m_vidFullScreen.SetInt(0);
  m_console = static_cast<vokConsole*>(g_Kernel->CreateObject(vokConsole::GetClassRecord()));
  // The fixture holds this reference until its destructor, which takes the console out of the
  // configuration before releasing it.
  m_console->AddRef();
  m_savedConsole = Cfg().m_console;
  Cfg().m_console = m_console;
  m_console->Init(kWidth, kHeight);
  m_app.UseRenderer(&m_renderer);
  m_app.OnEvent(AppEvent{0.0, AE_ACTIVATE, 1, 0, 0, 0, 0});
  // Activation leaves its own events and renderer calls behind; both records are emptied so that a
  // test sees only what it causes.
  m_app.m_events.clear();
  m_renderer.ClearCalls();
}

AppFixture::~AppFixture() {
  Cfg().m_console = m_savedConsole;
  m_console->Release();
  Cfg().m_vidWidth.SetInt(m_savedMode[0]);
  Cfg().m_vidHeight.SetInt(m_savedMode[1]);
  Cfg().m_vidFullScreen.SetInt(m_savedMode[2]);
}

std::vector<std::string> AppFixture::ConsoleLines() const {
  std::vector<std::string> lines;
  const ConsoleText& text = m_console->GetText();
  for (int32_t n = text.GetCurrentLine() - text.GetRows() + 1; n <= text.GetCurrentLine(); ++n) {
    const char* row = n >= 0 ? text.Line(n) : nullptr;
    if (!row) continue;
    std::string line(row, static_cast<std::size_t>(text.GetColumns()));
    // In a row of spaces nothing is found, and npos + 1 wraps to 0, which erases the whole line.
    line.erase(line.find_last_not_of(' ') + 1);
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

void AppFixture::Key(int32_t type, uint32_t code, uint32_t scan) {
  // Packs the code into the low 16 bits and the scan code from bit 24 up: code 0x41 with scan 0x1E
  // gives 0x1E000041.
  m_app.OnEvent(AppEvent{0.0, type, static_cast<int32_t>((code & 0xFFFF) | (scan << 24)), 0, 0, 0, 0});
}

std::vector<std::string> AppFixture::FrameCalls() {
  std::vector<std::string> calls;
  for (const FakeRenderer::Call& call : m_renderer.Calls()) {
    if (call.name == "ClearViewport" || call.name == "ScreenShot") {
      calls.push_back(call.name + "(" + call.args + ")");
    } else if (call.name == "StatsNewFrame" || call.name == "BeginScene" || call.name == "EndScene" ||
               call.name == "PresentScene") {
      calls.push_back(call.name);
    }
  }
  // Emptying the record makes the next call report only what happens after this one.
  m_renderer.ClearCalls();
  return calls;
}

}  // namespace app_test
