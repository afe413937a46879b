// The chat window on the client's test application: the text packet it queues and its cut
// to the field on a character boundary, the line echoed into the player's own log, Enter and
// the cancel control, and the cheat words, which run their script only in local play.
#include "viskor/ui_game/ChatWnd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Server/net/SmartNetManager.h"
#include "core/EngineCfg.h"
#include "core/Hooks.h"
#include "core/Kernel.h"
#include "engine/app/Codepage.h"
#include "script/vokScriptServer.h"
#include "viskor/client/ClientTest.h"
#include "Server/net/packets/ChatText.h"

namespace {

using client_tests::ClientTest;

// Drives a ChatWnd through its text field, the Enter key and the cancel command, and checks three
// outlets: the client-to-server packet queue, the in-game log and a script function that counts
// its runs. The fixture installs its own network manager and log before it builds the window, and
// withdraws them after the window is gone. Reading the queue empties it, so a check sees just the
// packets queued since the one before.
class LogLines final : public InGameWindows {
 public:
  void LogAddText(const CStrW& text) override { lines.push_back(text.ToCStr(GetEngineCodepage()).c_str()); }
  std::vector<std::string> lines;
};

std::string SourceFile(const char* path) {
  std::ifstream in(std::string(VISKORD_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ChatWndTest : public ClientTest {
 protected:
  ChatWndTest() {
    // The dialog file is written, and the global network manager swapped, before the window is
    // built from that file's path in the last step.
    WriteData("data/if/dialogs/ChatWnd.xml", SourceFile("data/if/dialogs/ChatWnd.xml"));
    m_game.SetInGameWindows(&m_log);
    m_net.Start(SmartNetManager::MODE_LOCAL);
    m_net.SetLocalName("Alda");
    m_savedNet = SmartNetManager::g_NetManager;
    SmartNetManager::g_NetManager = &m_net;
    m_chat = std::make_unique<ChatWnd>(CStr("data\\if\\dialogs\\ChatWnd.xml"), m_game);
  }
  ~ChatWndTest() override {
    // The window goes first, while the manager and the log are still in place. The globals must
    // let go of m_net and m_log here, because both members die right after this body.
    m_chat.reset();
    SmartNetManager::g_NetManager = m_savedNet;
    m_game.SetInGameWindows(nullptr);
    StopScripts();
  }

  void Type(const std::string& text) {
    m_chat->FindChildByName(CStr("Text"))->SetCaption(CStrW().FromCStr(CStr(text.c_str()), GetEngineCodepage()));
  }
  // The texts of the packets queued for the server since the last call.
  std::vector<std::string> Sent() {
    std::vector<std::string> texts;
    while (SimpleNetPacket* p = m_net.ClientToServer().Pop()) {
      const auto* text = reinterpret_cast<const CTextPacket*>(p);
      // strnlen stops at the field's size, so a text without a terminator is not read past its
      // end. The copy is made before the packet is freed.
      texts.emplace_back(text->Text1, strnlen(text->Text1, sizeof(text->Text1)));
      VOK_FREE(p);
    }
    return texts;
  }
  // A script server whose cheat function "exit" notes that it ran.
  void StartScripts() {
    m_scripts = g_Kernel->GetScriptServer();
    // An initialised server that the kernel already has is reused and only gets the script, which
    // sets ran back to 0. m_ownScripts stays false, so StopScripts leaves that server running.
    if (m_scripts && m_scripts->IsInitialised()) {
      ASSERT_EQ(m_scripts->RunString("ran = 0 function exit() ran = ran + 1 end", "cheats"), SCRIPT_SUCCESS);
      return;
    }
    m_ownScripts = true;
    rtClass* record = vokScriptServer::GetClassRecord();
    if (!g_Kernel->FindClass(record->m_name)) g_Kernel->RegisterClass(record);
    m_scripts = static_cast<vokScriptServer*>(g_Kernel->CreateObject(record));
    m_scripts->AddRef();
    ASSERT_EQ(m_scripts->init(), SCRIPT_SUCCESS);
    ASSERT_EQ(m_scripts->RunString("ran = 0 function exit() ran = ran + 1 end", "cheats"), SCRIPT_SUCCESS);
    g_Kernel->m_scriptServer = m_scripts;
  }
  // Finds the counter by trial: each chunk raises an error unless ran equals n, so the first one
  // to succeed names the count. With ran at 1, n = 0 fails and n = 1 is returned; a count above 3
  // gives -1.
  int RanCount() {
    for (int n = 0; n < 4; ++n) {
      const std::string check = "if ran ~= " + std::to_string(n) + " then error('no') end";
      if (m_scripts->RunString(check.c_str(), "check") == SCRIPT_SUCCESS) return n;
    }
    return -1;
  }
  void StopScripts() {
    if (!m_scripts || !m_ownScripts) return;
    g_Kernel->m_scriptServer = nullptr;
    m_scripts->Shutdown();
    m_scripts->Release();
    m_scripts = nullptr;
  }

  LogLines m_log;
  SmartNetManager m_net;
  SmartNetManager* m_savedNet = nullptr;
  std::unique_ptr<ChatWnd> m_chat;
  vokScriptServer* m_scripts = nullptr;
  bool m_ownScripts = false;
};

TEST_F(ChatWndTest, TheTextPacketHoldsTheLineCutToItsField) {
  const CTextPacket packet = ChatWnd::MakePacket(CStr(std::string(120, 'a').c_str()));
  ASSERT_EQ(sizeof(packet), 206u);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&packet);
  int32_t objId = 0;
  std::memcpy(&objId, bytes, 4);
  EXPECT_EQ(objId, -1);
  EXPECT_EQ(bytes[4], CMD_TEXT_MESSAGE);
  EXPECT_EQ(bytes[5], PACKET_TEXT);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 6)), std::string(99, 'a'));
  // Bytes 6 to 104 hold the 99 letters and byte 105 the terminator; the rest must be zero too, so
  // that no leftover memory travels with the packet.
  for (int i = 105; i < 206; ++i) EXPECT_EQ(bytes[i], 0) << i;
}

TEST_F(ChatWndTest, ACutNeverSplitsACharacterOfTheCodePage) {
  const std::string saved = g_Kernel->GetEngineCfg().m_codePageName.GetText();
  g_Kernel->GetEngineCfg().m_codePageName.SetValue("CP_UTF8");
  SetCodepage();
  // 98 bytes of 'a' then a two-byte letter: the letter does not fit in 99 bytes whole.
  const std::string text = std::string(98, 'a') + "\xC3\xA9" + "b";
  EXPECT_EQ(chat_text::FitLength(text, 99, GetCodepageInfo()), 98u);
  EXPECT_EQ(chat_text::FitLength(std::string(97, 'a') + "\xC3\xA9", 99, GetCodepageInfo()), 99u);
  g_Kernel->GetEngineCfg().m_codePageName.SetValue(saved.c_str());
  SetCodepage();
  // With the saved page back, the same text is cut at 99, between the two bytes of the letter at
  // 98 and 99. The checks above do not abort the test, so the page is restored even when one
  // fails.
  EXPECT_EQ(chat_text::FitLength(text, 99, GetCodepageInfo()), 99u) << "a single-byte page cuts anywhere";
}

TEST_F(ChatWndTest, EnterSendsTheLineAndEchoesItWhole) {
  m_chat->Activate();
  EXPECT_TRUE(m_chat->IsActive());
  Type("");
  m_chat->OnKey(Wnd::KEY_ENTER, 28, true);
  EXPECT_FALSE(m_chat->IsActive());
  EXPECT_TRUE(Sent().empty()) << "an empty line goes nowhere";
  EXPECT_TRUE(m_log.lines.empty());

  m_chat->Activate();
  const std::string prefix = "@fffed11bAlda@ffffffff: ";
  // The prefix takes 24 bytes, so 96 letters make a line of 120. The packet keeps the first 99
  // bytes, prefix included, which leaves 75 letters; the log gets all 120.
  const std::string longText(120 - prefix.size(), 'w');
  Type(longText);
  EXPECT_EQ(m_chat->OnKey(Wnd::KEY_ENTER, 28, false), 1) << "a release does nothing";
  EXPECT_TRUE(m_chat->IsActive());
  m_chat->OnKey(Wnd::KEY_ENTER, 28, true);
  EXPECT_EQ(Sent(), std::vector<std::string>{(prefix + longText).substr(0, 99)});
  EXPECT_EQ(m_log.lines, std::vector<std::string>{prefix + longText});
}

TEST_F(ChatWndTest, TheCancelControlClosesUnsent) {
  m_chat->Activate();
  Type("never mind");
  m_chat->OnCommand(m_chat.get(), ChatWnd::CMD_CANCEL, ChatWnd::CMD_CANCEL);
  EXPECT_FALSE(m_chat->IsActive());
  EXPECT_TRUE(Sent().empty());
  m_chat->ClearInput();
  EXPECT_TRUE(m_chat->FindChildByName(CStr("Text"))->GetCaption().empty());
}

TEST_F(ChatWndTest, CheatWordsRunOnlyAloneAndOnlyInLocalPlay) {
  StartScripts();
  struct Case {
    int32_t netMode;
    const char* typed;
    const char* sent;
    int runs;
  };
  const Case cases[] = {
      {0, "exit", "use cheat @ffff8080exit", 1},
      {0, " exit", " exit", 0},
      {1, "exit", "exit", 0},
      {0, "goldrain", "goldrain", 0},  // no such function: logged, sent as typed
  };
  int runs = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    m_game.GetState().netMode = c.netMode;
    m_chat->Activate();
    Type(c.typed);
    m_chat->OnKey(Wnd::KEY_ENTER, 28, true);
    // The script's counter is not reset between cases, so the expected total is carried along: it
    // is 1 after the first case and stays 1 through the other three.
    runs += c.runs;
    EXPECT_EQ(Sent(), std::vector<std::string>{std::string("@fffed11bAlda@ffffffff: ") + c.sent});
    EXPECT_EQ(RanCount(), runs);
  }
  m_game.GetState().netMode = 0;
}

}  // namespace
