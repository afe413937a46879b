/*
 * Lets scripts drive the console through a table of native functions. Each one takes the console
 * object from argument 0 and its own argument, if it has one, from 1, then forwards to the
 * console. When there is no console object it returns 0 without doing anything.
 */
#include "engine/script/ConsoleNatives.h"

#include "core/Console.h"
#include "script/ScriptContext.h"
#include "script/ScriptExport.h"

namespace vok::script {

namespace {

vokConsole* Self(ScriptContext& context) { return context.GetObjectOf<vokConsole>(0); }

int ClearNative(ScriptContext& context) {
  vokConsole* console = Self(context);
  if (console) console->Clear();
  return 0;
}

int PrintFNative(ScriptContext& context) {
  vokConsole* console = Self(context);
  if (console) console->Print(CStr(context.GetString(1)));
  return 0;
}

int InputLineNative(ScriptContext& context) {
  vokConsole* console = Self(context);
  // Returns before anything is pushed, so a missing console gives no number that could pass for a
  // result.
  if (!console) return 0;
  return context.PushInt(console->InputLine(context.GetString(1)));
}

int ExecuteCommandNative(ScriptContext& context) {
  vokConsole* console = Self(context);
  if (console) console->ExecuteLine(CStr(context.GetString(1)));
  return 0;
}

int ToggleNative(ScriptContext& context) {
  vokConsole* console = Self(context);
  if (!console) return 0;
  return context.PushBool(console->Show(context.GetBool(1)));
}

int SetScreenSizeNative(ScriptContext& context) {
  vokConsole* console = Self(context);
  if (console) console->SetScreenSize(context.GetFloat(1));
  return 0;
}

// The types, parameters and help are plain strings that the compiler does not compare with the
// natives, so a changed native needs its row changed by hand. ExportEnd has to stay last.
const ExportRow kConsoleExports[] = {
    ExportMethod("Clear", ClearNative, "void", "", "Clear console buffer"),
    ExportMethod("PrintF", PrintFNative, "void", "const CStr& s", "Basic console output"),
    ExportMethod("InputLine", InputLineNative, "int", "const CStr& line", "Execute console command"),
    ExportMethod("executeCommand", ExecuteCommandNative, "void", "const CStr& command",
                 "Execute console command (does not add this command to history)"),
    ExportMethod("Toggle", ToggleNative, "bool", "bool bOpen", "Shows/hides console"),
    ExportMethod("SetScreenSize", SetScreenSizeNative, "void", "float sz", ""),
    ExportEnd(),
};

}  // namespace

void AttachConsoleExports() {
  rtClass* record = vokConsole::GetClassRecord();
  // A table already in place is kept, so a repeated call changes nothing.
  if (!record->m_exports) record->m_exports = kConsoleExports;
}

}  // namespace vok::script
