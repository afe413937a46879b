#pragma once
// ChatWnd: the one-line chat of the game screen. The chat key opens it; Enter sends the typed
// line to the other players through the net manager's queue to the server and writes it at
// once into the player's own message log; the cancel control closes it unsent. In a game
// without network one of the cheat words typed alone runs the script function of that name,
// and the others read that a cheat was used.
//
// The window lives for the whole game; a level change only clears its input line. It keeps
// itself just above the troop-label grid's background panel when its owner names one.

#include <array>
#include <cstdint>

#include "Server/net/packets/SimpleNetPacket.h"
#include "core/stringW.h"
#include "core/stringvok.h"
#include "engine/ui/Wnd.h"

class CVokaris;

class ChatWnd : public Wnd {
 public:
  enum Command : int32_t { CMD_CANCEL = 600400, CMD_INPUT = 600401 };
  // The chat key's impulse.
  static constexpr int32_t kChatImpulse = 56;
  static constexpr float kGap = 15.0f;
  static constexpr std::array<const char*, 8> kCheatWords = {
      "steelresolve", "goldrain", "clanglory", "knightrise", "mindstorm", "QuickStep", "BitterEnd", "exit"};

  ChatWnd(const CStr& dialogFile, CVokaris& game);
  ~ChatWnd() override;
  ChatWnd(const ChatWnd&) = delete;
  ChatWnd& operator=(const ChatWnd&) = delete;

  void Activate();
  void ClearInput();
  // 1 when a line went out.
  int SendLine();
  void FitInput();
  bool IsActive() const { return m_Active; }
  // The panel the window stands above; null: it stays where its dialog file put it.
  void SetGridPanel(const Wnd* panel) { m_GridPanel = panel; }

  uint32_t Draw(const DrawContext& ctx) override;
  int OnKey(uint16_t code, uint8_t scanCode, bool pressed) override;
  int OnCommand(Wnd* sender, int32_t id, int32_t param) override;

  // The text packet of a chat line: the line cut to the field on a character boundary.
  static CTextPacket MakePacket(const CStr& line);

  CStr m_InputName{"Text"};
  float m_Gap = kGap;

 private:
  Wnd* Input() const;
  void Close();
  // In local play: a cheat word typed alone runs; the text then tells the others of it.
  CStr RunCheat(const CStr& text) const;

  CVokaris* m_Game;
  const Wnd* m_GridPanel = nullptr;
  bool m_Active = false;
};
