// The console's reaction to keys: editing, history, completion, paste and submitting lines.

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/CVar.h"
#include "core/Console.h"
#include "core/ConsoleArgs.h"
#include "core/ConsoleScriptHost.h"

namespace {

constexpr int32_t kCtrlBits = KEYMOD_LCTRL | KEYMOD_RCTRL;
constexpr int32_t kShiftBits = KEYMOD_LSHIFT | KEYMOD_RSHIFT;
constexpr int32_t kAltBits = KEYMOD_LALT | KEYMOD_RALT;
constexpr int32_t kPageLines = 2;  // lines per Page Up or Page Down

// The low byte of a code is the key and the bits above it are modifiers. Either Ctrl with V or
// either Shift with Insert counts as a paste, whatever else is held.
bool IsPaste(int32_t code) {
  const int32_t key = code & 0xFF;
  return (key == 'v' && (code & kCtrlBits)) || (key == vokConsole::CONKEY_INSERT && (code & kShiftBits));
}

bool StartsWithCommandMark(const char* line) { return *line == '/' || *line == '\\'; }

// An empty prefix matches every text, so completing an empty line lists all commands and
// variables.
bool StartsWith(const CStr& text, const CStr& prefix) {
  return std::strncmp(text.c_str(), prefix.c_str(), static_cast<std::size_t>(prefix.length())) == 0;
}

// The longest beginning of the first candidate that every candidate shares, tried from one
// character past the prefix.
CStr CommonPrefix(const CStr& prefix, const std::vector<CStr>& candidates) {
  // The candidates must not be empty and must all start with the prefix. With conClear and
  // conDump, "co" grows to "con" and stops there, because conDump does not start with "conC".
  CStr result = prefix;
  const CStr& first = candidates.front();
  for (int32_t n = prefix.length() + 1; n <= first.length(); ++n) {
    const CStr longer = first.substr(0, n);
    if (!std::all_of(candidates.begin(), candidates.end(), [&](const CStr& c) { return StartsWith(c, longer); })) {
      break;
    }
    result = longer;
  }
  return result;
}

}  // namespace

// Returns 1 for an event the console has taken and 0 for one it leaves to others. Key releases are
// taken too, though nothing is done with them.
int vokConsole::OnEvent(const AppEvent& event) {
  switch (event.type) {
    case AE_HANDLER_OFF:
      Show(false);
      return 1;
    case AE_HANDLER_ON:
      Show(true);
      return 1;
    case AE_KEYDOWN:
      OnKey(event.data0 & 0xFFFF);
      return 1;
    case AE_KEYUP:
      return 1;
    case AE_WHEEL:
      // The low 16 bits are a signed distance: the cast turns 0xFF88 into -120, so the view can
      // scroll both ways.
      if (m_state != STATE_NONE) m_text.ScrollView(static_cast<int16_t>(event.data1 & 0xFFFF));
      return 1;
    default:
      return 0;
  }
}

void vokConsole::OnKey(int32_t code) {
  if (code == CONKEY_UP) {
    m_input.Older();
    return;
  }
  if (code == CONKEY_DOWN) {
    m_input.Newer();
    return;
  }
  // A paste code matches no other key.
  if (IsPaste(code)) {
    Paste();
    return;
  }
  if (!OnEditKey(code)) OnPlainKey(code);
}

bool vokConsole::OnEditKey(int32_t code) {
  switch (code) {
    case CONKEY_TAB:
      // Plain Tab completes command and variable names even when the line has no mark, since
      // Complete puts the slash in front itself.
      Complete();
      return true;
    case KEYMOD_LCTRL | CONKEY_TAB:
      if (m_input.GetLength() == 0) return true;
      // With left Ctrl the mark decides: a marked line completes console names, any other line
      // asks the script.
      StartsWithCommandMark(m_input.GetLine()) ? Complete() : CompleteScript();
      return true;
    case CONKEY_ESCAPE:
      m_input.Clear();
      return true;
    case CONKEY_ENTER:
      OnEnter();
      return true;
    case CONKEY_BACKSPACE:
      m_input.Backspace();
      return true;
    case CONKEY_DELETE:
      m_input.Delete();
      return true;
    case CONKEY_LEFT:
      m_input.Left();
      return true;
    case CONKEY_RIGHT:
      m_input.Right();
      return true;
    case CONKEY_HOME:
      m_input.Home();
      return true;
    case CONKEY_END:
      m_input.End();
      return true;
    case KEYMOD_RCTRL | CONKEY_LEFT:
    case KEYMOD_LCTRL | CONKEY_LEFT:
      m_input.WordLeft();
      return true;
    case KEYMOD_LCTRL | CONKEY_RIGHT:
      m_input.WordRight();
      return true;
    default:
      return false;
  }
}

// Shift is dropped so that shifted characters and Shift + Page Up work; a code with Ctrl or
// Alt held types nothing.
void vokConsole::OnPlainKey(int32_t code) {
  if (code & (kCtrlBits | kAltBits)) return;
  if (code & kShiftBits) code &= 0xFF;
  if (code == CONKEY_PAGEUP || code == CONKEY_PAGEDOWN) {
    if (m_state != STATE_NONE) m_text.ScrollView(code == CONKEY_PAGEUP ? kPageLines : -kPageLines);
    return;
  }
  if (code >= 32 && code <= 127) m_input.Type(static_cast<char>(code));
}

void vokConsole::OnEnter() {
  // Echoed before the line runs, so that its output appears below it.
  Print(CStr(m_input.GetLine()) + "\n");
  SubmitLine(m_input.Submit());
}

// The first line of the clipboard's text, line breaks and backspaces before it skipped.
void vokConsole::Paste() {
  CStr clip;
  // Without a clipboard function, or when it reports failure, the input line is left alone.
  if (!m_clipboard || !m_clipboard(clip)) return;
  const char* text = clip.c_str();
  text += std::strspn(text, "\n\r\b");
  // From "\r\nabc\ndef" the span above skips two characters and this one counts 3, so "abc" is
  // inserted. The line break is left out, so a paste does not submit anything.
  m_input.Insert(text, static_cast<int32_t>(std::strcspn(text, "\n\r\b")));
}

void vokConsole::TypeText(const char* text) {
  for (const char* p = text; *p; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    // Control characters are dropped: a tab in the text cannot start a completion, nor can a line
    // break submit the line.
    if (byte >= 32 && byte <= 127) OnKey(byte);
  }
}

int32_t vokConsole::InputLine(const char* line) {
  // Whatever the user was typing is submitted first, before the new text is entered. A null line
  // sends just the two Enters.
  OnKey(CONKEY_ENTER);
  TypeText(line ? line : "");
  OnKey(CONKEY_ENTER);
  return 1;
}

void vokConsole::Complete() {
  const char* line = m_input.GetLine();
  if (StartsWithCommandMark(line)) ++line;
  const ConsoleArgs args(line);
  CStr prefix(args.Get(0));
  std::vector<CStr> candidates;
  for (const CommandEntry& command : m_commands) {
    if (StartsWith(command.name, prefix)) candidates.push_back(command.name);
  }
  for (const CVar* var : m_variables) {
    if (StartsWith(var->GetName(), prefix)) candidates.emplace_back(var->GetName());
  }
  // Commands and variables were collected one after the other; sorting merges them into one list
  // for printing.
  std::sort(candidates.begin(), candidates.end());
  if (!candidates.empty()) prefix = CommonPrefix(prefix, candidates);
  if (candidates.size() >= 2) {
    Print(prefix + "\n");
    for (const CStr& name : candidates) Print("    " + name + "\n");
  }
  // The line is rebuilt even when nothing matched. If conExec is the only match, "/conEx a.cfg"
  // becomes "/conExec a.cfg " and the position passed to SetLine is 8, just past the name.
  CStr rewritten = "/" + prefix;
  if (!prefix.empty()) {
    for (int32_t i = 1; i < args.Count(); ++i) rewritten += CStr(" ") + args.Get(i);
    if (candidates.size() == 1) rewritten += " ";
  }
  m_input.SetLine(rewritten.c_str(), prefix.length() + 1);
}

// Completes the word at the cursor with what the script function of kCompletionFunction
// proposes; a missing function or any other failure leaves the line as it is.
void vokConsole::CompleteScript() {
  const int32_t length = m_input.GetLength();
  if (length == 0 || !m_scriptHost) return;
  const CStr line(m_input.GetLine());
  const int32_t cursor = m_input.GetCursor();
  // The search starts from the character at the cursor, or from the last one when the cursor is at
  // the end. With '(' as a separator, "a(bc" and cursor 4 give p 3 and left 4; start walks back to
  // 1 and is moved to 2, end is 4, and the word is "bc".
  const int32_t p = cursor >= length ? length - 1 : (cursor == 0 ? 1 : cursor);
  const int32_t left = std::min(p + 1, length);
  int32_t start = left - 1;
  while (start > 0 && !ConsoleInput::IsWordSeparator(line[start])) --start;
  // A separator that opens the line stays part of the word.
  if (start > 0) ++start;
  int32_t end = left;
  while (end < length && !ConsoleInput::IsWordSeparator(line[end])) ++end;
  const CStr word = line.substr(start, end - start);
  CStr proposal;
  if (!m_scriptHost->CallForText(kCompletionFunction, word.c_str(), proposal) || proposal == word) return;
  const CStr rewritten = line.substr(0, start) + proposal + line.substr(end, -1);
  // The position is the end of the proposal, so typing can go on there.
  m_input.SetLine(rewritten.c_str(), start + proposal.length());
}
