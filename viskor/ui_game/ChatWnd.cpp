/*
 * Runs the chat line from opening to sending. Activate shows the window with an empty input,
 * CMD_INPUT has FitInput trim what was typed, and Enter goes through OnKey to SendLine and then
 * Close. SendLine lets RunCheat replace a cheat word with its notice before the line is queued for
 * the server and logged. The input child is looked up by m_InputName at each use, and without it
 * nothing is trimmed or sent.
 */
#include "viskor/ui_game/ChatWnd.h"

#include "Server/net/SmartNetManager.h"
#include "Server/net/packets/ChatText.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "engine/app/Codepage.h"
#include "engine/ui/DialogFile.h"
#include "engine/ui/GfxServer.h"
#include "engine/ui/WndStation.h"
#include "script/ScriptError.h"
#include "script/funcStack.h"
#include "script/vokScriptServer.h"
#include "viskor/client/CVokaris.h"

ChatWnd::ChatWnd(const CStr& dialogFile, CVokaris& game) : m_Game(&game) { LoadExistingDialog(this, dialogFile); }

ChatWnd::~ChatWnd() {
  // The game is called here, so it must outlive the window.
  m_Game->HideGameWnd(this);
  m_Active = false;
}

Wnd* ChatWnd::Input() const {
  for (Wnd* child = GetFirstChildWnd(); child; child = child->GetNextWnd()) {
    if (child->m_name == m_InputName) return child;
  }
  return nullptr;
}

void ChatWnd::Activate() {
  if (Wnd* input = Input()) input->SetCaption(CStrW());
  m_Game->ShowGameWnd(this);
  m_Game->Activate(this);
  m_Active = true;
}

void ChatWnd::ClearInput() {
  if (Wnd* input = Input()) input->SetCaption(CStrW());
}

void ChatWnd::Close() {
  m_Game->HideGameWnd(this);
  m_Active = false;
}

int ChatWnd::OnKey(uint16_t code, uint8_t scanCode, bool pressed) {
  // Key releases are consumed here and do not reach Wnd::OnKey.
  if (!pressed) return 1;
  if (code != KEY_ENTER) return Wnd::OnKey(code, scanCode, pressed);
  SendLine();
  // Enter closes the window even when SendLine had nothing to send, as with an empty line.
  Close();
  return 1;
}

int ChatWnd::OnCommand(Wnd*, int32_t, int32_t param) {
  if (param == CMD_CANCEL) {
    Close();
    m_Game->ClearImpulse(kChatImpulse);
  } else if (param == CMD_INPUT) {
    FitInput();
  }
  return 1;
}

void ChatWnd::FitInput() {
  Wnd* input = Input();
  GfxServer* gfx = GetGfxServer();
  if (!input || !gfx) return;
  CStrW caption = input->GetCaption();
  CStrW measured = caption;
  // Measuring one extra character trims the text before it reaches the input's edge.
  measured += u"_";
  const CVector2 size = gfx->MeasureText(measured, input->m_font, input->m_wrap, 0, false, false);
  if (size.x <= input->GetRect().w || caption.length() == 0) return;
  // One call removes a single UTF-16 unit, so a caption that is far too wide needs several calls.
  input->SetCaption(CStrW(std::u16string(caption.c_str(), caption.length() - 1).c_str()));
}

uint32_t ChatWnd::Draw(const DrawContext& ctx) {
  if (m_GridPanel) {
    CRect rect = GetRect();
    // Placed anew at each drawing, so the window follows the panel: panel y 500, height 30 and gap
    // 15 give y 455.
    rect.y = m_GridPanel->GetRect().y - rect.h - m_Gap;
    SetRect(rect);
  }
  return Wnd::Draw(ctx);
}

CStr ChatWnd::RunCheat(const CStr& text) const {
  if (m_Game->GetState().netMode != 0) return text;
  CStr result = text;
  vokScriptServer* scripts = g_Kernel->GetScriptServer();
  for (const char* word : kCheatWords) {
    // The whole text has to equal the word; a cheat word inside a longer sentence goes out as
    // ordinary chat.
    if (text != CStr(word) || !scripts) continue;
    funcStack stack;
    const int32_t code = scripts->CallFunction(word, stack, 0);
    if (code != 0) {
      CStr error;
      FormatScriptError(error, code);
      VOK_LOGF(LOG_ERROR, "ChatWnd: %s", error.c_str());
      // When the script fails, result is still the typed text, so the word is sent as it stands
      // and no cheat is announced.
      continue;
    }
    result = CStr("use cheat @ffff8080") + CStr(word);
  }
  return result;
}

int ChatWnd::SendLine() {
  Wnd* input = Input();
  if (!input) return 0;
  const CStr text = input->GetCaption().ToCStr(GetEngineCodepage());
  SmartNetManager* net = SmartNetManager::g_NetManager;
  if (text.length() == 0 || !net) return 0;
  // The prefix uses up part of the packet's field: 20 bytes plus the name, so a 10-byte name
  // leaves 69 of the 99 usable bytes for the text. The log below gets the uncut line.
  const CStr prefix = CStr("@fffed11b") + CStr(net->GetLocalName()) + CStr("@ffffffff: ");
  const CStr line = prefix + RunCheat(text);
  const CTextPacket packet = MakePacket(line);
  net->ClientToServer().PushCopy(&packet.hdr);
  m_Game->GetInGameWindows().LogAddText(CStrW().FromCStr(line, GetEngineCodepage()));
  return 1;
}

CTextPacket ChatWnd::MakePacket(const CStr& line) {
  CTextPacket packet;
  chat_text::WriteField(packet.Text1, std::string_view(line.c_str(), static_cast<std::size_t>(line.length())),
                       GetCodepageInfo());
  return packet;
}
