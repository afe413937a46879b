#pragma once
// The console commands of the transport: "netStartStats" starts the traffic statistics of
// the running net manager; "netPrintStats" prints them to the console, or with a file name
// writes them into that file. It also registers the variables of the transport's limits
// (NetSettings), so that config.cfg and the console set them for the next manager.

#include <functional>

#include "core/CVar.h"
#include "core/ConsoleHandler.h"
#include "core/stringvok.h"

class vokConsole;

class NetConsoleCommands final : public ConsoleHandler {
 public:
  using Printer = std::function<void(const CStr& text)>;

  // Registers both commands; print shows a text on the console.
  NetConsoleCommands(vokConsole& console, Printer print);
  ~NetConsoleCommands();
  NetConsoleCommands(const NetConsoleCommands&) = delete;
  NetConsoleCommands& operator=(const NetConsoleCommands&) = delete;

  void OnCommand(int32_t id, const ConsoleArgs& args) override;

 private:
  static constexpr int kLimitCount = 5;

  vokConsole& m_console;
  Printer m_print;
  CVar m_limits[kLimitCount];
};
