// The application's console commands.

#include "core/Console.h"
#include "core/ConsoleArgs.h"
#include "core/EngineCfg.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "engine/app/vokApplication.h"
#include "engine/script/ClassDumpCommands.h"

namespace {

// Connects console command names to the application and carries them out. RegisterCommands binds
// names to APPCMD ids with this object as the receiver, and OnCommand later dispatches on the id,
// so both must agree on the ids. Some commands act inside the call; quitting and changing the
// display mode only post an event, which OnEvent handles later. Text results go back through
// Print.
constexpr const char* kMemoryDumpFile = "memory.log";
constexpr const char* kDataSources = "data\\datasources.txt";
constexpr const char* kSavedServers = "servers1.xml";
// A mode outside this range is refused before it reaches the renderer: a typing slip must
// not ask the device for a back buffer of gigabytes.
constexpr int32_t kMaxModeSide = 16384;

vokConsole* Console() { return g_Kernel->GetEngineCfg().m_console; }

// Without a console the text is dropped silently, so callers need no check of their own.
void Print(const char* text) {
  if (vokConsole* console = Console()) console->Print(CStr(text));
}

}  // namespace

void vokApplication::RegisterCommands() {
  vokConsole* console = Console();
  console->RegisterCommand("quit", APPCMD_QUIT, this);
  console->RegisterCommand("exit", APPCMD_QUIT, this);
  console->RegisterCommand("benchmark", APPCMD_BENCHMARK, this);
  console->RegisterCommand("videomode", APPCMD_VIDEOMODE, this);
  console->RegisterCommand("memdump", APPCMD_MEMDUMP, this);
  console->RegisterCommand("memdebug", APPCMD_MEMDEBUG, this);
  console->RegisterCommand("showstats", APPCMD_SHOWSTATS, this);
  console->RegisterCommand("filesystemreset", APPCMD_FILESYSTEMRESET, this);
  console->RegisterCommand("descExport", APPCMD_DESCEXPORT, this);
  console->RegisterCommand("descNative", APPCMD_DESCNATIVE, this);
  console->RegisterCommand("descClass", APPCMD_DESCCLASS, this);
  console->RegisterCommand("saveServers", APPCMD_SAVESERVERS, this);
}

void vokApplication::OnCommand(int32_t id, const ConsoleArgs& args) {
  switch (id) {
    case APPCMD_QUIT:
      // Only queues the request: OnQuit runs once the event is taken from the ring, not inside the
      // console's call.
      PostEvent(AE_QUIT, 0, 0, 0, 0);
      return;
    case APPCMD_BENCHMARK:
      Benchmark();
      return;
    case APPCMD_VIDEOMODE:
      OnVideoModeCommand(args);
      return;
    case APPCMD_MEMDUMP:
      // Count includes the command name itself, so a count of 1 means no file was given and the
      // default name is used.
      g_Kernel->DumpMemory(args.Count() > 1 ? args.Get(1) : kMemoryDumpFile);
      return;
    case APPCMD_SHOWSTATS:
      m_showStats = m_showStats ? 0 : 1;
      return;
    case APPCMD_FILESYSTEMRESET:
      if (FileSystem* fileSystem = g_Kernel->GetFileSystem()) fileSystem->Reset(kDataSources, true);
      return;
    case APPCMD_DESCEXPORT:
      Print(vok::script::DescExportCommand(args, BuildBanner()).c_str());
      return;
    case APPCMD_DESCNATIVE:
      Print(vok::script::DescNativeCommand(args).c_str());
      return;
    case APPCMD_DESCCLASS:
      Print(vok::script::DescClassCommand(args).c_str());
      return;
    case APPCMD_SAVESERVERS:
      SaveServers(kSavedServers);
      return;
    default:
      // memdebug is registered but switches nothing.
      return;
  }
}

// "/videomode <width> <height> [<fullscreen>]": the switch itself runs when the event is
// taken from the ring.
void vokApplication::OnVideoModeCommand(const ConsoleArgs& args) {
  // The command name is argument 0: "/videomode 800 600" has a Count of 3 and so 2 arguments.
  const int32_t arguments = args.Count() - 1;
  if (arguments < 2) {
    Print("Usage: /videomode <width> <heigth> [<fullscreen>]\n");
    return;
  }
  const int32_t width = args.GetInt(1);
  const int32_t height = args.GetInt(2);
  // Both limits are inclusive: 16384 passes, 16385 and 0 are refused, and nothing is posted then.
  if (width < 1 || height < 1 || width > kMaxModeSide || height > kMaxModeSide) {
    Print(CStr::format_("videomode: width and height must lie between 1 and %d\n", kMaxModeSide).c_str());
    return;
  }
  // These values reach SwitchDisplayMode as width, height and full-screen flag. Leaving the flag
  // out posts 0, so "/videomode 800 600" typed in full screen asks for a window.
  PostEvent(AE_SETMODE, width, height, arguments == 3 ? args.GetInt(3) : 0, 0);
}
