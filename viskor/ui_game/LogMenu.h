#pragma once
// LogMenu: the message log of the game view with its row of buttons. It keeps a scrolling
// text of the game's messages (server lines, quest news, chat, the client's notices), hands
// every new line on to the fading lines, shows the log full, half or not at all, opens the
// game menu, the full map and the quest log, and makes the "Map" and "Quest" buttons blink
// while there is news for them.
//
// Its dialog file names the children "MsgList" (a text box: the log), "LogBg" (the log's
// background), "SizeLog" (full or half size on a click), and the buttons "Log" (600000, show
// or hide), "Menu" (600001), "Map" (600002) and "Quest" (600003); command 600004 switches
// between full and half size. A missing child is skipped.
//
// Each line is "|", "@ffffffff", "-" and its text. Only the newest kMaxLines lines (of at most
// kMaxChars characters) are kept, so a long game neither slows each new line nor grows the
// saved log without end.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "core/stringW.h"
#include "core/stringvok.h"
#include "engine/ui/Wnd.h"

class FadingMsgList;
class GameWindowList;

// What the panel's buttons and texts ask of the client.
class LogMenuHost {
 public:
  virtual ~LogMenuHost() = default;
  // The key impulse pressed and released at once, as a key would.
  virtual void PressImpulse(int32_t impulse) = 0;
  // The game menu, run modally inside the dialog pause unless it runs already.
  virtual void RunGameMenu() = 0;
  virtual CStrW ModelDisplayName(const CStrW& model) const = 0;
  // The dialog string's text; empty when there is none.
  virtual CStrW DialogText(int32_t id) const = 0;
};

class LogMenu final : public Wnd {
 public:
  static constexpr const char* kDialogFile = "data\\if\\dialogs\\LogMenu.xml";
  enum Command : int32_t {
    CMD_LOG = 600000,
    CMD_MENU = 600001,
    CMD_MAP = 600002,
    CMD_QUEST = 600003,
    CMD_SIZE = 600004,
  };
  enum SizeMode : int32_t { SIZE_FULL = 0, SIZE_HALF = 1, SIZE_HIDDEN = 2 };
  static constexpr int32_t kLogImpulse = 48;
  static constexpr int32_t kMapImpulse = 39;
  static constexpr int32_t kQuestImpulse = 41;
  static constexpr uint32_t kAlertState = 0xff00ffffu;
  static constexpr int32_t kMaxLines = 100;
  // Characters kept at most, for a saved log of a hostile file.
  static constexpr std::size_t kMaxChars = 32768;

  // The panel from its dialog file, joined to the game windows; fading may be null. The
  // window list, the host and the fading lines outlive the panel.
  LogMenu(const CStr& dialogFile, GameWindowList& windows, LogMenuHost& host, FadingMsgList* fading);
  ~LogMenu() override;
  LogMenu(const LogMenu&) = delete;
  LogMenu& operator=(const LogMenu&) = delete;

  // The key's UI string with its first "%" replaced by the argument in gold (the argument's
  // display name as a model name with displayName set). False for an empty key or string,
  // and for a string with "%" and an empty argument.
  bool AddMessage(const CStr& key, const CStrW& argument, bool displayName);
  bool AddMessageById(int32_t id);
  bool AddText(const CStrW& text);
  // False without "MsgList".
  bool AddLine(const CStrW& text);
  // The log emptied and both alerts cleared; false without "MsgList".
  bool Clear();
  CStrW GetLogText() const;
  int32_t LineCount() const { return static_cast<int32_t>(m_LineLengths.size()); }

  // The whole log text (a saved one), scrolled to its end.
  int SetCaption(const CStrW& text) override;
  int Update(uint32_t time, uint32_t elapsed) override;
  int OnLButton(int pressed, const CVector2& point) override;
  int OnCommand(Wnd* sender, int32_t id, int32_t param) override;

  void SetSize(int32_t mode);
  void ToggleSize();
  void SetQuestAlert(bool on);
  void SetMapAlert(bool on);

  int32_t GetSizeMode() const { return m_SizeMode; }
  int32_t GetPrevSizeMode() const { return m_PrevSizeMode; }
  // A saved game's size modes: the mode set, then the previous mode kept when it differs
  // from it. Values other than the three modes are refused.
  void RestoreSize(int32_t mode, int32_t prevMode);
  bool GetQuestAlert() const { return m_QuestAlert; }
  bool GetMapAlert() const { return m_MapAlert; }

  CStr m_SizeLogName{"SizeLog"};
  CStr m_LogName{"Log"};
  CStr m_BgName{"LogBg"};
  CStr m_MenuName{"Menu"};
  CStr m_MapName{"Map"};
  CStr m_QuestName{"Quest"};
  CStr m_MsgListName{"MsgList"};
  float m_BgFullHeight = 0.0f;
  float m_MsgListFullHeight = 0.0f;
  CStr m_ScrollSkin{"Scroll2"};
  int32_t m_BlinkPeriod = 800;
  uint32_t m_AlertState = kAlertState;
  int32_t m_SizeMode = SIZE_HALF;
  int32_t m_PrevSizeMode = SIZE_HIDDEN;
  bool m_QuestAlert = false;
  bool m_MapAlert = false;

 private:
  Wnd* Child(const CStr& name) const { return FindChildByName(name); }
  static void SetHeight(Wnd* wnd, float height);
  void SetVisualState(const CStr& child, uint32_t state) const;
  // The log text with the oldest lines beyond kMaxLines dropped.
  void KeepNewest(std::u16string& text);
  void CountLines(const std::u16string& text);

  GameWindowList& m_windows;
  LogMenuHost& m_host;
  FadingMsgList* m_fading;
  // Characters of each kept line, the oldest first.
  std::deque<std::size_t> m_LineLengths;
  bool m_BlinkStarted = false;
  uint32_t m_LastToggle = 0;
  uint32_t m_BlinkValue = 0;
};
