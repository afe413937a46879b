/*
 * Holds the message log as one string in the caption of the list child, with the length of each
 * line kept beside it in m_LineLengths. New messages all end in AddLine, which appends, trims
 * through KeepNewest and scrolls down; a restored log goes through SetCaption, which has to count
 * its lines first. The lengths must add up to the text, because trimming cuts by them without
 * searching. SetSize works from the full heights the constructor measures, and Update blinks the
 * buttons that have an alert.
 */
#include "viskor/ui_game/LogMenu.h"

#include <string>

#include "engine/ui/ButtonWnd.h"
#include "engine/ui/DialogFile.h"
#include "engine/ui/ScrollWnd.h"
#include "engine/ui/TextBoxWnd.h"
#include "engine/ui/WndStation.h"
#include "viskor/client/GameWindowList.h"
#include "viskor/ui_game/FadingMsgList.h"

namespace {

constexpr char16_t kLineStart[] = u"|@ffffffff-";
// The array size includes the terminating zero, hence the -1; the prefix has 11 characters.
constexpr std::size_t kLineStartLength = sizeof kLineStart / sizeof kLineStart[0] - 1;
constexpr char16_t kGold[] = u"@fffed11b";
constexpr char16_t kWhite[] = u"@ffffffff";
constexpr int32_t kPanelFont = 1;
constexpr uint32_t kHiddenLook = 3;

void SetFontsBelow(Wnd* wnd) {
  for (Wnd* child = wnd->GetFirstChildWnd(); child; child = child->GetNextWnd()) {
    child->SetFontChecked(kPanelFont);
    SetFontsBelow(child);
  }
}

// The pane variant (the full or the half look) in the normal visual state.
void SetLook(Wnd* wnd, int32_t variant) {
  if (!wnd) return;
  wnd->m_paneVariant = variant;
  wnd->m_color = 0;
}

void ScrollTo(Wnd* list, int32_t percent) {
  if (auto* box = dynamic_cast<TextBoxWnd*>(list)) box->SetScrollPercent(percent);
}

CStrW GetUiString(const CStr& key) {
  const WndStation* station = GetWndStation();
  return station ? station->GetString(key) : CStrW();
}

}  // namespace

LogMenu::LogMenu(const CStr& dialogFile, GameWindowList& windows, LogMenuHost& host, FadingMsgList* fading)
    : m_windows(windows), m_host(host), m_fading(fading) {
  LoadExistingDialog(this, dialogFile);
  if (Wnd* list = Child(m_MsgListName)) {
    // The full heights must be read before SetSize below shrinks the children, as every later size
    // is worked out from them.
    m_MsgListFullHeight = list->GetRect().h;
    if (list->m_vScroll) list->m_vScroll->SetSkinName(m_ScrollSkin);
  }
  if (Wnd* background = Child(m_BgName)) m_BgFullHeight = background->GetRect().h;
  SetSize(SIZE_HALF);
  // SetSize has just stored the initial half mode as the previous one; this puts the hidden mode
  // back.
  m_PrevSizeMode = SIZE_HIDDEN;
  SetFontsBelow(this);
  for (const CStr* name : {&m_LogName, &m_MapName, &m_QuestName}) {
    if (auto* button = dynamic_cast<ButtonWnd*>(Child(*name))) button->m_clickSound = false;
  }
  m_windows.ShowGameWnd(this);
}

LogMenu::~LogMenu() { m_windows.HideGameWnd(this); }

// With the string "Got %!" and the argument "Sword", the line reads "Got
// @fffed11bSword@ffffffff!". Only the first "%" is replaced, and a string without one ignores the
// argument.
bool LogMenu::AddMessage(const CStr& key, const CStrW& argument, bool displayName) {
  if (key.empty()) return false;
  std::u16string text(GetUiString(key).c_str());
  if (text.empty()) return false;
  const std::size_t mark = text.find(u'%');
  if (mark != std::u16string::npos) {
    if (argument.empty()) return false;
    const CStrW value = displayName ? m_host.ModelDisplayName(argument) : argument;
    text.replace(mark, 1, std::u16string(kGold) + value.c_str() + kWhite);
  }
  return AddLine(CStrW(text.c_str()));
}

bool LogMenu::AddMessageById(int32_t id) {
  const CStrW text = m_host.DialogText(id);
  return !text.empty() && AddLine(text);
}

bool LogMenu::AddText(const CStrW& text) { return !text.empty() && AddLine(text); }

bool LogMenu::AddLine(const CStrW& text) {
  Wnd* list = Child(m_MsgListName);
  if (!list) return false;
  std::u16string log(list->GetCaption().c_str());
  const std::size_t before = log.size();
  log += kLineStart;
  log += text.c_str();
  // The length includes the prefix, so "Hi" counts as 13 characters. It must be stored before
  // KeepNewest runs.
  m_LineLengths.push_back(log.size() - before);
  KeepNewest(log);
  list->SetCaption(CStrW(log.c_str()));
  ScrollTo(list, 100);
  // The fading lines get the bare text, without the line prefix.
  if (m_fading) m_fading->AddMessage(text);
  return true;
}

bool LogMenu::Clear() {
  Wnd* list = Child(m_MsgListName);
  if (!list) return false;
  list->SetCaption(CStrW());
  ScrollTo(list, 0);
  m_LineLengths.clear();
  SetMapAlert(false);
  SetQuestAlert(false);
  return true;
}

CStrW LogMenu::GetLogText() const {
  const Wnd* list = Child(m_MsgListName);
  return list ? list->GetCaption() : CStrW();
}

// Replaces the log instead of adding to it, and passes nothing to the fading lines. The old line
// lengths do not fit the new text, so they are counted afresh before trimming.
int LogMenu::SetCaption(const CStrW& text) {
  Wnd* list = Child(m_MsgListName);
  if (!list) return 0;
  std::u16string log(text.c_str());
  CountLines(log);
  KeepNewest(log);
  list->SetCaption(CStrW(log.c_str()));
  ScrollTo(list, 100);
  return 1;
}

// Splits at each line prefix: "Hi|@ffffffff-Yo" gives the lengths 2 and 13. An empty text gives no
// lines.
void LogMenu::CountLines(const std::u16string& text) {
  m_LineLengths.clear();
  std::size_t start = text.find(kLineStart);
  // A restored text that does not start with a line counts its head as one line.
  if (start != 0 && !text.empty()) m_LineLengths.push_back(start == std::u16string::npos ? text.size() : start);
  while (start != std::u16string::npos) {
    const std::size_t next = text.find(kLineStart, start + kLineStartLength);
    const std::size_t end = next == std::u16string::npos ? text.size() : next;
    m_LineLengths.push_back(end - start);
    start = next;
  }
}

// Adds up the lengths of the oldest lines to drop and erases them in one cut. Lines of 20000,
// 10000 and 5000 characters exceed 32768 together, so the first goes and 15000 remain. The
// character bound alone never drops the last line.
void LogMenu::KeepNewest(std::u16string& text) {
  std::size_t kept = text.size();
  std::size_t drop = 0;
  while (m_LineLengths.size() > static_cast<std::size_t>(kMaxLines) ||
         (kept - drop > kMaxChars && m_LineLengths.size() > 1)) {
    drop += m_LineLengths.front();
    m_LineLengths.pop_front();
  }
  // One line longer than the whole bound keeps its end.
  if (kept - drop > kMaxChars) {
    // A single line of 40000 characters loses its first 7232, prefix included, and its stored
    // length becomes 32768 to match the text.
    drop = kept - kMaxChars;
    if (!m_LineLengths.empty()) m_LineLengths.front() = kMaxChars;
  }
  if (drop > 0) text.erase(0, drop);
}

void LogMenu::SetHeight(Wnd* wnd, float height) {
  if (!wnd) return;
  CRect rect = wnd->GetRect();
  rect.h = height;
  wnd->SetRect(rect);
}

void LogMenu::SetSize(int32_t mode) {
  m_PrevSizeMode = m_SizeMode;
  m_SizeMode = mode;
  Wnd* sizeLog = Child(m_SizeLogName);
  Wnd* list = Child(m_MsgListName);
  Wnd* background = Child(m_BgName);
  const float half = m_MsgListFullHeight * 0.5f;
  switch (mode) {
    case SIZE_FULL:
      SetLook(sizeLog, 1);
      SetHeight(list, m_MsgListFullHeight);
      SetHeight(background, m_BgFullHeight);
      return;
    case SIZE_HALF:
      SetLook(sizeLog, 0);
      SetHeight(list, half);
      // The background loses as much height as the list: with full heights of 200 and 230, the
      // half size gives 100 and 130.
      SetHeight(background, m_BgFullHeight - half);
      return;
    case SIZE_HIDDEN:
      // Only the colour state changes here; the pane variant stays until a visible size sets it.
      if (sizeLog) sizeLog->m_color = kHiddenLook;
      SetHeight(list, 0.0f);
      SetHeight(background, 0.0f);
      return;
    default:
      return;
  }
}

void LogMenu::RestoreSize(int32_t mode, int32_t prevMode) {
  const auto known = [](int32_t value) { return value >= SIZE_FULL && value <= SIZE_HIDDEN; };
  if (known(mode)) SetSize(mode);
  // This must follow SetSize, which overwrites the previous mode. Saved modes 2 and 0 leave the
  // log hidden, and the next toggle opens it full. An equal previous mode is refused, since
  // toggling from hidden would then lead back to hidden.
  if (known(prevMode) && prevMode != m_SizeMode) m_PrevSizeMode = prevMode;
}

void LogMenu::ToggleSize() { SetSize(m_SizeMode == SIZE_HIDDEN ? m_PrevSizeMode : SIZE_HIDDEN); }

void LogMenu::SetVisualState(const CStr& child, uint32_t state) const {
  if (Wnd* button = Child(child)) button->m_color = static_cast<int32_t>(state);
}

// Switching off resets the button at once, because Update no longer touches it; switching on shows
// at the next blink change.
void LogMenu::SetQuestAlert(bool on) {
  m_QuestAlert = on;
  if (!on) SetVisualState(m_QuestName, 0);
}

void LogMenu::SetMapAlert(bool on) {
  m_MapAlert = on;
  if (!on) SetVisualState(m_MapName, 0);
}

int LogMenu::Update(uint32_t time, uint32_t elapsed) {
  if (!m_BlinkStarted) {
    m_BlinkStarted = true;
    m_LastToggle = time;
  }
  if (!Child(m_QuestName) || !Child(m_MapName)) return 0;
  const bool alert = m_QuestAlert || m_MapAlert;
  // The unsigned difference stays right when the clock wraps round. With a period of 800 and a
  // last change at 1000, the next comes at 1800 or later.
  if (alert && time - m_LastToggle >= static_cast<uint32_t>(m_BlinkPeriod)) {
    m_BlinkValue = m_BlinkValue != 0 ? 0 : m_AlertState;
    m_LastToggle = time;
    // Both buttons take the same blink value, so they flash in step when both have news.
    if (m_QuestAlert) SetVisualState(m_QuestName, m_BlinkValue);
    if (m_MapAlert) SetVisualState(m_MapName, m_BlinkValue);
  }
  return Wnd::Update(time, elapsed);
}

int LogMenu::OnLButton(int pressed, const CVector2& point) {
  const Wnd* sizeLog = Child(m_SizeLogName);
  // The point is local to the panel and the rectangle to the child, so both are turned into screen
  // coordinates before comparing.
  if (pressed && sizeLog && sizeLog->RectToScreen(sizeLog->GetRect().AtOrigin()).Contains(LocalToScreen(point))) {
    OnCommand(Child(m_SizeLogName), CMD_SIZE, 0);
  }
  return Wnd::OnLButton(pressed, point);
}

int LogMenu::OnCommand(Wnd*, int32_t id, int32_t) {
  switch (id) {
    case CMD_LOG: m_host.PressImpulse(kLogImpulse); break;
    case CMD_MENU: m_host.RunGameMenu(); break;
    case CMD_MAP: m_host.PressImpulse(kMapImpulse); break;
    case CMD_QUEST: m_host.PressImpulse(kQuestImpulse); break;
    case CMD_SIZE:
      // Only full and half swap; a hidden log stays hidden on this command.
      if (m_SizeMode == SIZE_FULL) {
        SetSize(SIZE_HALF);
      } else if (m_SizeMode == SIZE_HALF) {
        SetSize(SIZE_FULL);
      }
      break;
    default: break;
  }
  return 1;
}
