/*
 * Keeps the console's tables of commands and variables and turns submitted lines into actions.
 * SubmitLine sends a line that opens with a slash or backslash to ExecuteLine and any other line
 * to the script host. Init registers the built-in commands with the console as their handler, so
 * they come back through OnCommand. Replies go through Print, which drops text while the state is
 * STATE_NONE, so Init has to run first. Config values may be read before their variables exist:
 * Store keeps them and RegisterVariable applies them.
 */
#include <strings.h>

#include <algorithm>

#include "core/CVar.h"
#include "core/Console.h"
#include "core/ConsoleArgs.h"
#include "core/ConsoleScriptHost.h"

// The export table lives with the script engine, which the core does not link; the script
// server attaches it when it starts (ConsoleNatives).
RT_IMPLEMENT_CLASS(vokConsole, Object, nullptr)

namespace {

struct BuiltInCommand {
  const char* name;
  int32_t id;
};

// OnCommand switches on these ids; an id without a case there is ignored.
constexpr BuiltInCommand kBuiltIns[] = {
    {"conClear", vokConsole::CMD_CLEAR},        {"conDump", vokConsole::CMD_DUMP},
    {"conCVarList", vokConsole::CMD_CVAR_LIST}, {"conCmdList", vokConsole::CMD_CMD_LIST},
    {"conDebug", vokConsole::CMD_DEBUG},        {"conExec", vokConsole::CMD_EXEC},
    {"conScript", vokConsole::CMD_SCRIPT},
};

constexpr const char* kNoScriptServer = "Error: vokConsole - no script server, the line was not run\n";

// The sorted tables are built and searched with this one ordering. A different comparison in
// either place would break the binary searches.
bool NameLess(const char* a, const char* b) { return CStr::my_strcmp(a, b) < 0; }

CStr Quoted(const char* text) { return CStr("\"") + text + "\""; }

}  // namespace

vokConsole::vokConsole() = default;

vokConsole::~vokConsole() = default;

// The clone is a fresh console: no commands, variables or text are carried over.
Object* vokConsole::Clone() const { return new vokConsole(); }

void vokConsole::RegisterCommand(const char* name, int32_t id, ConsoleHandler* handler) {
  const char* key = name ? name : "";
  // upper_bound places a new entry after those of equal name, so of two commands with one name the
  // first registered is the one ExecuteLine finds.
  auto place = std::upper_bound(m_commands.begin(), m_commands.end(), key,
                                [](const char* n, const CommandEntry& e) { return NameLess(n, e.name.c_str()); });
  m_commands.insert(place, CommandEntry{id, CStr(key), handler});
}

void vokConsole::RegisterVariable(CVar* var, ConsoleHandler* handler) {
  if (!var) return;
  if (handler) var->SetHandler(handler);
  auto place = std::upper_bound(m_variables.begin(), m_variables.end(), var->GetName(),
                                [](const char* n, const CVar* v) { return NameLess(n, v->GetName()); });
  // A value read from the config before this variable existed takes effect now, after the handler
  // has been attached.
  if (const StoredConfigValue* stored = FindStored(var->GetName())) var->SetValue(stored->value.c_str());
  m_variables.insert(place, var);
}

void vokConsole::UnregisterCommands(ConsoleHandler* handler) {
  // The table holds plain handler pointers, so a handler must be taken out here before it is
  // destroyed.
  std::erase_if(m_commands, [handler](const CommandEntry& entry) { return entry.handler == handler; });
}

void vokConsole::UnregisterVariable(CVar* var) {
  // Compared by address, not by name, so another variable of the same name stays registered.
  auto it = std::find(m_variables.begin(), m_variables.end(), var);
  if (it != m_variables.end()) m_variables.erase(it);
}

// RegisterVariable keeps the variables in name order.
CVar* vokConsole::FindVariable(const char* name) const {
  auto found = std::lower_bound(m_variables.begin(), m_variables.end(), name,
                                [](const CVar* v, const char* n) { return NameLess(v->GetName(), n); });
  if (found == m_variables.end() || CStr::my_strcmp((*found)->GetName(), name) != 0) return nullptr;
  return *found;
}

std::vector<std::size_t>::const_iterator vokConsole::StoredPlace(const char* name) const {
  // m_storedByName holds indices into m_stored, sorted by the names they refer to, while m_stored
  // itself stays in the order the values were read.
  return std::lower_bound(m_storedByName.begin(), m_storedByName.end(), name,
                          [this](std::size_t at, const char* n) { return NameLess(m_stored[at].name.data(), n); });
}

const StoredConfigValue* vokConsole::FindStored(const char* name) const {
  auto place = StoredPlace(name);
  if (place == m_storedByName.end() || CStr::my_strcmp(m_stored[*place].name.data(), name) != 0) return nullptr;
  // The pointer leads into a vector and holds only until the next Store or ResetConfig.
  return &m_stored[*place];
}

// The first value read for a name is the one kept.
void vokConsole::Store(const char* name, const char* value) {
  auto place = StoredPlace(name);
  if (place != m_storedByName.end() && CStr::my_strcmp(m_stored[*place].name.data(), name) == 0) return;
  // The size before push_back is the index the new entry will get: with 3 values stored, 3 is
  // inserted here and the value then lands at m_stored[3].
  m_storedByName.insert(place, m_stored.size());
  m_stored.push_back(StoredConfigValue{CStr(name), CStr(value)});
}

void vokConsole::Init(int32_t width, int32_t height) {
  for (const BuiltInCommand& command : kBuiltIns) RegisterCommand(command.name, command.id, this);
  m_text.Init(width, height);
  m_state = STATE_CLOSED;
}

void vokConsole::Resize(int32_t width, int32_t height) { m_text.Resize(width, height); }

bool vokConsole::Show(bool open) {
  // Until Init has run there is nothing to open or close, and the caller is told so by false.
  if (m_state == STATE_NONE) return false;
  m_state = open ? STATE_OPEN : STATE_CLOSED;
  return true;
}

void vokConsole::Print(const CStr& text) {
  if (m_state != STATE_NONE) m_text.Write(text.c_str());
}

void vokConsole::Write(const char* text) { m_text.Write(text); }

void vokConsole::Clear() { m_text.Clear(); }

void vokConsole::SetScreenSize(float size) { m_text.SetSize(size); }

// A command and a variable of the same name both act: the command runs first.
void vokConsole::ExecuteLine(const CStr& line) {
  if (line.empty()) return;
  // The first character is the command mark and is skipped unchecked: "/conExec a.cfg" is parsed
  // as "conExec a.cfg", with the name as argument 0 and a count of 2.
  ConsoleArgs args(line.c_str() + 1);
  const CStr name(args.Get(0));
  auto command =
      std::find_if(m_commands.begin(), m_commands.end(), [&](const CommandEntry& e) { return e.name == name; });
  if (command != m_commands.end()) {
    // The handler may register commands, which moves the entries: copy what is needed.
    ConsoleHandler* handler = command->handler;
    const int32_t id = command->id;
    if (handler) handler->OnCommand(id, args);
  }
  // Looked up only after the command has run, so a variable that the command registered or removed
  // is seen correctly.
  CVar* var = FindVariable(name.c_str());
  if (!var) return;
  if (var->GetFlags() & CVAR_READONLY) {
    Print(name + " is a read-only variable\n");
    ShowVariable(var);
    return;
  }
  // The handler is asked before the arguments are looked at, also when the line only shows.
  if ((var->GetHandler() && !var->GetHandler()->OnVariableSet(var, args)) || args.Count() == 1) {
    ShowVariable(var);
    return;
  }
  SetVariable(var, name, args);
}

void vokConsole::SetVariable(CVar* var, const CStr& name, const ConsoleArgs& args) {
  CStr text(args.Get(1));
  // Strings and colours take all the remaining arguments, joined by single spaces, so the
  // arguments 255, 0 and 0 become "255 0 0". Other kinds use the first value only.
  if (var->GetKind() == CVAR_STRING || var->GetKind() == CVAR_COLOR) {
    for (int32_t i = 2; i < args.Count(); ++i) text += CStr(" ") + args.Get(i);
  }
  var->SetValue(text.c_str());
  if (var->GetFlags() & CVAR_RESTART) {
    Print(name + " will be changed on restart\n");
    return;
  }
  // Prints what the variable holds after SetValue, which need not be the text that was typed.
  Print(name + " changed to " + Quoted(var->GetText()) + "\n");
}

void vokConsole::ShowVariable(const CVar* var) {
  Print(Quoted(var->GetName()) + " = " + Quoted(var->GetText()) + " default: " + Quoted(var->GetDefault()) + "\n");
}

void vokConsole::OnCommand(int32_t id, const ConsoleArgs& args) {
  switch (id) {
    case CMD_CLEAR:
      Clear();
      break;
    case CMD_DUMP:
      OnDump(args);
      break;
    case CMD_CVAR_LIST:
      for (const CVar* var : m_variables) Print(CStr(var->GetName()) + "\n");
      break;
    case CMD_CMD_LIST:
      for (const CommandEntry& command : m_commands) Print(command.name + "\n");
      break;
    case CMD_DEBUG:
      OnDebug(args);
      break;
    case CMD_EXEC:
      OnExec(args);
      break;
    case CMD_SCRIPT:
      OnScript(args);
      break;
    default:
      break;
  }
}

void vokConsole::OnDump(const ConsoleArgs& args) {
  if (args.Count() != 2) {
    Print("Usage: /conDump <file_name>\n");
    return;
  }
  const CStr name(args.Get(1));
  Print(Dump(name.c_str()) ? "Dumped console text to file " + name + "\n" : "Failed write file " + name + "\n");
}

void vokConsole::OnDebug(const ConsoleArgs& args) {
  const char* choice = args.Get(1);
  // The count is tested first, so choice is compared only when there is exactly one argument after
  // the name.
  if (args.Count() != 2 || (strcasecmp(choice, "on") != 0 && strcasecmp(choice, "off") != 0)) {
    Print("Usage: /conDebug on|off\n");
    return;
  }
  // Draw looks at this flag only while the console is closed.
  m_overlay = strcasecmp(choice, "on") == 0;
}

void vokConsole::OnExec(const ConsoleArgs& args) {
  if (args.Count() != 2) {
    Print("Usage: /conExec <filename>\n");
    return;
  }
  Exec(CStr(args.Get(1)).c_str());
}

void vokConsole::OnScript(const ConsoleArgs& args) {
  if (args.Count() != 2) {
    Print("Usage: /conScript <filename>\n");
    return;
  }
  if (!m_scriptHost) {
    Print(kNoScriptServer);
    return;
  }
  const int32_t code = m_scriptHost->RunFile(CStr(args.Get(1)).c_str());
  // The text is built from the host's last error, so it must be fetched before another script
  // runs.
  if (code != 0) Print(ScriptErrorText(code) + "\n");
}

void vokConsole::SubmitLine(const CStr& line) {
  if (line.empty()) return;
  if (line[0] == '/' || line[0] == '\\') {
    ExecuteLine(line);
    return;
  }
  RunScript(line);
}

void vokConsole::RunScript(const CStr& line) {
  if (!m_scriptHost) {
    Print(kNoScriptServer);
    return;
  }
  const int32_t code = m_scriptHost->RunString(line.c_str(), kScriptChunkName);
  if (code != 0) Print(ScriptErrorText(code) + "\n");
}

CStr vokConsole::ScriptErrorText(int32_t code) const {
  if (code == 0 || !m_scriptHost) return CStr();
  const ConsoleScriptError error = m_scriptHost->LastError();
  // Gives, for example, "(a.lua @ 12): " and the host's name for the code, with the detailed
  // message on the next line.
  return CStr("(") + error.file + " @ " + CStr::format_("%d", error.line) + "): " + m_scriptHost->ErrorString(code) +
         "\n" + error.message;
}
