#pragma once
// vokConsole: the engine's command line. It keeps two registries, named commands routed by
// id to the ConsoleHandler that registered them and configuration variables (CVar), and
// runs lines: a line that starts with "/" or a backslash names a command or a variable,
// any other line runs as the script chunk "console_string". It also keeps the text ring
// every console message goes into and the input line with its history (ConsoleText,
// ConsoleInput), reads and writes config.cfg, and reacts to the keys the application hands
// it while it is the current event handler.
//
// There is one per process: EngineCfg creates it and publishes it as "console". Until Init
// it prints nothing, although commands and variables already work.
//
// The console draws itself once per frame (Draw) through the drawing seam the application
// installs (ConsoleDraw): a translucent panel with its lines and input line while open, the
// newest lines alone while closed with the overlay on.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/AppEvent.h"
#include "core/ConsoleHandler.h"
#include "core/ConsoleInput.h"
#include "core/ConsoleText.h"
#include "core/Object.h"
#include "core/ref_ptr.h"
#include "core/stringvok.h"

class CVar;
class ConsoleDraw;
class ConsoleScriptHost;
class IRenderer;
class XmlDocument;

// A name/value pair read from config.cfg, kept so that a variable registered later (or never
// registered in this run) still gets, or keeps, its stored value.
struct StoredConfigValue {
  CStr name;
  CStr value;
};

// Reads the clipboard's text, already converted to the configured code page; false when
// there is none. The window layer provides it.
using ClipboardReader = bool (*)(CStr& text);

class vokConsole : public Object, public ConsoleRegistry, public EventSink {
  RT_DECLARE_CLASS(vokConsole)

 public:
  enum State : int32_t { STATE_NONE = 0, STATE_CLOSED = 3, STATE_OPEN = 4 };

  // Ids of the built-in commands, registered by Init with the console as their handler.
  enum Command : int32_t {
    CMD_CLEAR = 0,
    CMD_DUMP = 1,
    CMD_CVAR_LIST = 2,
    CMD_CMD_LIST = 3,
    CMD_DEBUG = 4,
    CMD_EXEC = 5,
    CMD_SCRIPT = 6,
  };

  // Key codes of the editor: the low byte of a key event's code, modifiers in the high byte.
  static constexpr int32_t CONKEY_ESCAPE = 1;
  static constexpr int32_t CONKEY_BACKSPACE = 2;
  static constexpr int32_t CONKEY_TAB = 3;
  static constexpr int32_t CONKEY_ENTER = 4;
  static constexpr int32_t CONKEY_INSERT = 22;
  static constexpr int32_t CONKEY_HOME = 23;
  static constexpr int32_t CONKEY_END = 24;
  static constexpr int32_t CONKEY_LEFT = 25;
  static constexpr int32_t CONKEY_RIGHT = 26;
  static constexpr int32_t CONKEY_UP = 27;
  static constexpr int32_t CONKEY_DOWN = 28;
  static constexpr int32_t CONKEY_PAGEUP = 29;
  static constexpr int32_t CONKEY_PAGEDOWN = 30;
  static constexpr int32_t CONKEY_DELETE = 31;

  struct CommandEntry {
    int32_t id;
    CStr name;
    ConsoleHandler* handler;
  };

  static constexpr const char* kScriptChunkName = "console_string";
  static constexpr const char* kCompletionFunction = "_GET_MOST_APPROPRIATE_GLOBAL_NAME";
  static constexpr int32_t kOverlayLines = 5;

  vokConsole();
  ~vokConsole() override;

  // A console like a freshly created one: nothing registered or stored, not initialised.
  Object* Clone() const override;

  // Registration. Lists stay sorted by name, byte-wise; a name registered again goes after
  // the entries of the same name.
  void RegisterCommand(const char* name, int32_t id, ConsoleHandler* handler) override;
  void RegisterVariable(CVar* var, ConsoleHandler* handler) override;
  // Owners call it before a registered variable goes.
  void UnregisterVariable(CVar* var);
  // Handlers call it before they go: their commands are forgotten.
  void UnregisterCommands(ConsoleHandler* handler);
  CVar* FindVariable(const char* name) const;

  // The built-in commands.
  void OnCommand(int32_t id, const ConsoleArgs& args) override;

  // Runs a command line; its first character (the "/" or backslash) is skipped unread.
  void ExecuteLine(const CStr& line);

  // Once the renderer's viewport exists: registers the built-in commands, lays out the text
  // ring and closes the console.
  void Init(int32_t width, int32_t height);
  void Resize(int32_t width, int32_t height);
  // Open or close an initialised console; false (and nothing changed) before Init.
  bool Show(bool open);

  // Into the text ring when initialised.
  void Print(const CStr& text);
  // Into the text ring whatever the state.
  void Write(const char* text);

  // config.cfg: one element "config" with an attribute per variable.
  bool LoadConfig(const char* fileName);
  bool SaveConfig(const char* fileName);
  // The document SaveConfig writes.
  ref_ptr<XmlDocument> ConfigDocument() const;
  // Back to the state before any LoadConfig: every variable holds its default text and no
  // stored value is kept.
  void ResetConfig();

  // The editor.
  int OnEvent(const AppEvent& event) override;
  void OnKey(int32_t code);
  void Complete();
  void CompleteScript();
  // Writes the text ring to a file; false before Init or when the file cannot be written.
  bool Dump(const char* fileName);
  // Types the lines of a file into the editor; lines starting with # are comments.
  void Exec(const char* fileName);
  // Empty for 0; otherwise "(file @ line): <code text>\n<message>" of the last script error.
  CStr ScriptErrorText(int32_t code) const;

  // What the script natives do (Clear, InputLine, SetScreenSize; PrintF is Print,
  // executeCommand is ExecuteLine, Toggle is Show).
  void Clear();
  int32_t InputLine(const char* line);
  void SetScreenSize(float size);

  // Seams to the layers above the engine core.
  void SetScriptHost(ConsoleScriptHost* host) { m_scriptHost = host; }
  ConsoleScriptHost* GetScriptHost() const { return m_scriptHost; }
  void SetClipboardReader(ClipboardReader reader) { m_clipboard = reader; }
  void SetDrawHost(ConsoleDraw* host) { m_drawHost = host; }
  ConsoleDraw* GetDrawHost() const { return m_drawHost; }

  // Draws the console once per frame, inside the scene; nothing without a draw host.
  void Draw();

  int32_t GetState() const { return m_state; }
  bool IsOverlayOn() const { return m_overlay; }
  int32_t GetOverlayLines() const { return m_overlayLines; }
  const ConsoleText& GetText() const { return m_text; }
  ConsoleText& GetText() { return m_text; }
  const ConsoleInput& GetInput() const { return m_input; }
  const std::vector<CommandEntry>& GetCommands() const { return m_commands; }
  const std::vector<CVar*>& GetVariables() const { return m_variables; }
  const std::vector<StoredConfigValue>& GetStoredValues() const { return m_stored; }

 private:
  void SubmitLine(const CStr& line);
  void RunScript(const CStr& line);
  void SetVariable(CVar* var, const CStr& name, const ConsoleArgs& args);
  void ShowVariable(const CVar* var);
  void OnDump(const ConsoleArgs& args);
  void OnDebug(const ConsoleArgs& args);
  void OnExec(const ConsoleArgs& args);
  void OnScript(const ConsoleArgs& args);
  void OnEnter();
  void Paste();
  // The keys matched by their whole code; false when the code is none of them.
  bool OnEditKey(int32_t code);
  // Page Up, Page Down and characters.
  void OnPlainKey(int32_t code);
  void TypeText(const char* text);
  const StoredConfigValue* FindStored(const char* name) const;
  // Where name stands or would stand in m_storedByName.
  std::vector<std::size_t>::const_iterator StoredPlace(const char* name) const;
  // The drawing halves (vokConsoleDraw.cpp); positions in pixels.
  void DrawPanel(ConsoleDraw& draw, IRenderer& renderer);
  void DrawInputLine(ConsoleDraw& draw);
  void DrawOverlay(ConsoleDraw& draw, IRenderer& renderer);
  // count characters of text (all of it for 0), one per cell of the given width from x.
  static void DrawTextFixed(ConsoleDraw& draw, int32_t x, int32_t y, int32_t cell, const char* text, uint32_t colour,
                            int32_t count);
  static void DrawCharFixed(ConsoleDraw& draw, int32_t x, int32_t y, int32_t cell, char ch, uint32_t colour);
  void Store(const char* name, const char* value);

  int32_t m_state = STATE_NONE;
  ConsoleText m_text;
  bool m_overlay = false;
  int32_t m_overlayLines = kOverlayLines;
  ConsoleInput m_input;
  std::vector<CommandEntry> m_commands;
  std::vector<CVar*> m_variables;
  // In the order they were read, which is the order they are saved in.
  std::vector<StoredConfigValue> m_stored;
  // Positions in m_stored in name order, so a name is found by halving.
  std::vector<std::size_t> m_storedByName;
  ConsoleScriptHost* m_scriptHost = nullptr;
  ClipboardReader m_clipboard = nullptr;
  ConsoleDraw* m_drawHost = nullptr;
  // The conExec files running now, innermost last, in normal form.
  std::vector<CStr> m_execFiles;
};
