// The win and loss dialog read from the sample dialog file, on a clock stepped by hand: what
// each message id and game kind make of its two buttons, the action each button gives, the
// keys it swallows, the pending mark its opening clears, and the fade it waits for.
#include "viskor/ui_game/WinLossDlg.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "StepClock.h"
#include "viskor/client/ClientTest.h"
#include "viskor/ui_game/FadeWnd.h"

namespace {

using client_tests::ClientTest;
using ui_game_tests::StepClock;

std::string SourceFile(const char* path) {
  std::ifstream file(std::string(VISKORD_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

constexpr int32_t kLocal = 0;
constexpr int32_t kHost = 1;
constexpr int32_t kNetClient = 2;

class WinLossDlgTest : public ClientTest {
 protected:
  WinLossDlgTest() {
    WriteData("data/if/dialogs/WinLossDlg.xml", SourceFile("data/if/dialogs/WinLossDlg.xml"));
    WriteData("data/if/diz/messages.xml", R"(<?xml version="1.0" encoding="windows-1251" ?>
<resource><string id="9900" value="Won" /><string id="9901" value="Lost" /></resource>)");
    EXPECT_TRUE(m_game.LoadDialogStrings(CStr("data\\if\\diz\\messages.xml")));
    m_game.GetStrings().SetString(CStr("Replay"), CStrW(u"Again"));
    m_game.GetStrings().SetString(CStr("Further"), CStrW(u"On"));
  }
  ~WinLossDlgTest() override {
    m_game.GetState().netMode = kLocal;
    m_game.SetCapture(nullptr);
  }

  WinLossDlg& Dialog() {
    if (!m_dialog) m_dialog = std::make_unique<WinLossDlg>(CStr(WinLossDlg::kDialogFile), m_game, nullptr, &m_fade);
    return *m_dialog;
  }
  Wnd& Child(const char* name) {
    Wnd* child = Dialog().FindChildByName(CStr(name));
    EXPECT_NE(child, nullptr) << name;
    return child ? *child : Dialog();
  }
  static bool Disabled(const Wnd& wnd) { return (wnd.m_style & WND_DISABLED) != 0; }
  // A button's command, then the fade to its end and the dialog's frame.
  void Press(int32_t command) {
    Dialog().OnCommand(nullptr, 0, command);
    m_clock.Advance(2000);
    Dialog().Update(0, 0);
  }

  StepClock m_clock;
  FadeWnd m_fade{m_game, m_game.GetState(), m_game.GetConfig().cinematicFadePeriod};
  std::unique_ptr<WinLossDlg> m_dialog;
};

struct EndingCase {
  int32_t netMode;
  int32_t messageId;
  int32_t type;
  const char16_t* playCaption;
  bool mainMenuDisabled;
  bool playDisabled;
  int32_t playAction;
};

TEST_F(WinLossDlgTest, EachEndingSetsUpItsButtonsAndItsPlayAction) {
  const EndingCase cases[] = {
      {kLocal, 9900, WinLossDlg::TYPE_WON, u"On", false, false, WinLossDlg::ACTION_CONTINUE},
      {kLocal, 9901, WinLossDlg::TYPE_LOST, u"Again", false, false, WinLossDlg::ACTION_REPLAY},
      {kLocal, 9907, WinLossDlg::TYPE_GAME_OVER, u"On", false, false, WinLossDlg::ACTION_MAIN_MENU},
      {kLocal, 9922, WinLossDlg::TYPE_GAME_OVER, u"On", false, false, WinLossDlg::ACTION_MAIN_MENU},
      // A losing network client can only watch on; a winner can only leave.
      {kNetClient, 9921, WinLossDlg::TYPE_LOST, u"On", true, false, WinLossDlg::ACTION_CONTINUE},
      {kNetClient, 9920, WinLossDlg::TYPE_WON, u"On", false, true, WinLossDlg::ACTION_CONTINUE},
      {kHost, 9907, WinLossDlg::TYPE_GAME_OVER, u"On", false, true, WinLossDlg::ACTION_MAIN_MENU},
      // A lost hosted game leaves both buttons as they were.
      {kHost, 9908, WinLossDlg::TYPE_LOST, u"On", false, false, WinLossDlg::ACTION_CONTINUE},
  };
  for (const EndingCase& c : cases) {
    SCOPED_TRACE(c.messageId);
    m_dialog.reset();
    m_game.GetState().netMode = c.netMode;
    Dialog().SetUp(c.messageId);
    EXPECT_EQ(Dialog().GetType(), c.type);
    EXPECT_TRUE(Dialog().IsPending());
    EXPECT_EQ(Dialog().GetAction(), WinLossDlg::ACTION_NONE);
    EXPECT_EQ(std::u16string(Child("Play").GetCaption().c_str()), c.playCaption);
    EXPECT_EQ(Disabled(Child("MainMenu")), c.mainMenuDisabled);
    EXPECT_EQ(Disabled(Child("Play")), c.playDisabled);
    Press(WinLossDlg::CMD_PLAY);
    EXPECT_EQ(Dialog().GetAction(), c.playAction);
    EXPECT_FALSE(Dialog().IsClosing());
  }
}

TEST_F(WinLossDlgTest, TheMainMenuButtonLeavesWhateverTheEnding) {
  for (const int32_t id : {9900, 9901, 9907}) {
    SCOPED_TRACE(id);
    Dialog().SetUp(id);
    Press(WinLossDlg::CMD_MAIN_MENU);
    EXPECT_EQ(Dialog().GetAction(), WinLossDlg::ACTION_MAIN_MENU);
  }
}

TEST_F(WinLossDlgTest, TheTextIsTheMessagesOwnAndEmptyWithoutOne) {
  Dialog().SetUp(9901);
  EXPECT_EQ(std::u16string(Child("Text").GetCaption().c_str()), u"Lost");
  Dialog().SetUp(9920);
  EXPECT_EQ(std::u16string(Child("Text").GetCaption().c_str()), u"");
}

TEST_F(WinLossDlgTest, OpeningClearsThePendingMark) {
  Dialog().SetUp(9900);
  EXPECT_EQ(Dialog().OnInitModal(), 1);
  EXPECT_FALSE(Dialog().IsPending());
}

TEST_F(WinLossDlgTest, KeysDoNothing) {
  Dialog().SetUp(9900);
  // Enter would click the default control of a plain modal window, Escape cancel it.
  for (const uint16_t key : {uint16_t{13}, uint16_t{27}, uint16_t{9}}) {
    EXPECT_EQ(Dialog().OnKey(key, 0, true), 1);
    EXPECT_EQ(Dialog().OnKey(key, 0, false), 1);
  }
  EXPECT_EQ(Dialog().GetAction(), WinLossDlg::ACTION_NONE);
  EXPECT_FALSE(Dialog().IsClosing());
  EXPECT_FALSE(m_fade.IsRunning());
}

TEST_F(WinLossDlgTest, AButtonWaitsForTheFadeOutThenFadesBackIn) {
  Dialog().SetUp(9900);
  Dialog().OnCommand(nullptr, 0, WinLossDlg::CMD_PLAY);
  EXPECT_TRUE(Dialog().IsClosing());
  EXPECT_TRUE(m_fade.IsRunning());
  // The other button during the fade does not change the choice.
  Dialog().OnCommand(nullptr, 0, WinLossDlg::CMD_MAIN_MENU);
  m_clock.Advance(1000);
  Dialog().Update(0, 0);
  EXPECT_TRUE(Dialog().IsClosing());
  EXPECT_FLOAT_EQ(m_fade.GetAlpha(), 127.5f);
  m_clock.Advance(1000);
  Dialog().Update(0, 0);
  EXPECT_FALSE(Dialog().IsClosing());
  EXPECT_EQ(Dialog().GetAction(), WinLossDlg::ACTION_CONTINUE);
  // Fading back in: black now, half clear a second later.
  EXPECT_TRUE(m_fade.IsRunning());
  m_clock.Advance(1000);
  EXPECT_FLOAT_EQ(m_fade.GetAlpha(), 127.5f);
}

TEST_F(WinLossDlgTest, ACommandOfNoButtonChoosesNothing) {
  Dialog().SetUp(9900);
  Dialog().OnCommand(nullptr, 0, 1);
  EXPECT_FALSE(Dialog().IsClosing());
  EXPECT_FALSE(m_fade.IsRunning());
  EXPECT_EQ(Dialog().GetAction(), WinLossDlg::ACTION_NONE);
}

TEST_F(WinLossDlgTest, WithoutAnOverlayAButtonChoosesAtOnce) {
  WinLossDlg dialog(CStr(WinLossDlg::kDialogFile), m_game, nullptr, nullptr);
  dialog.SetUp(9901);
  dialog.OnCommand(nullptr, 0, WinLossDlg::CMD_PLAY);
  EXPECT_FALSE(dialog.IsClosing());
  EXPECT_EQ(dialog.GetAction(), WinLossDlg::ACTION_REPLAY);
}

}  // namespace
