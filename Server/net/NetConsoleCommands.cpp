/*
 * Ties two statistics commands and five limit variables to the console for as long as the object
 * lives. The constructor registers them and the destructor takes them out again, so the console
 * must outlive this object. A command looks up the current net manager at each call, and its
 * report goes to the printer or, with an argument, into a file.
 */
#include "Server/net/NetConsoleCommands.h"

#include <cstdio>
#include <string>

#include "Server/net/NetSettings.h"
#include "Server/net/SmartNetManager.h"
#include "core/Console.h"
#include "core/ConsoleArgs.h"

namespace {
enum CommandId : int32_t { START_STATS = 0, PRINT_STATS = 1 };
constexpr const char* kNoManager = "Error: No active network manager available.\n";
}  // namespace

NetConsoleCommands::NetConsoleCommands(vokConsole& console, Printer print) : m_console(console), m_print(std::move(print)) {
  m_console.RegisterCommand("netStartStats", START_STATS, this);
  m_console.RegisterCommand("netPrintStats", PRINT_STATS, this);
  // A default-constructed NetSettings supplies the start values, so the numbers are kept in one
  // place.
  const NetSettings defaults;
  const struct {
    const char* key;
    uint32_t value;
  } limits[kLimitCount] = {{kStallDropKey, defaults.stallDropMs},
                           {kFrameRecordsKey, defaults.frameRecords},
                           {kFrameReadKey, defaults.frameReadMs},
                           {kRefusedPerSecondKey, defaults.refusedPerSecond},
                           {kQueueLimitKey, defaults.queueLimit}};
  for (int i = 0; i < kLimitCount; ++i) {
    m_limits[i].Declare(limits[i].key, std::to_string(limits[i].value).c_str(), CVAR_INT, 0);
    m_console.RegisterVariable(&m_limits[i], nullptr);
  }
}

NetConsoleCommands::~NetConsoleCommands() {
  // The console was given pointers into m_limits, so they are withdrawn before the array is
  // destroyed.
  for (CVar& var : m_limits) m_console.UnregisterVariable(&var);
  m_console.UnregisterCommands(this);
}

void NetConsoleCommands::OnCommand(int32_t id, const ConsoleArgs& args) {
  SmartNetManager* net = SmartNetManager::g_NetManager;
  if (!net) {
    m_print(kNoManager);
    return;
  }
  if (id == START_STATS) {
    net->ResetStatistics();
    return;
  }
  // Argument 1 is the file name, so a count below two means that none was given.
  if (args.Count() < 2) {
    m_print(net->PrintStatistics("\n").c_str());
    return;
  }
  // A file that cannot be written loses the report.
  std::FILE* file = std::fopen(args.Get(1), "wb");
  if (!file) return;
  // The file is opened in binary mode, which leaves line ends alone, so the text brings its own
  // carriage returns.
  const std::string text = net->PrintStatistics("\r\n");
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}
