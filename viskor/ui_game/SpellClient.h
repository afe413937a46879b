#pragma once
// SpellClient: what the quick-spell labels, the spell slots and the spell book ask of the game
// client: the commands they send, the sounds they play, the quick-spell labels the packets
// keep, the pause key, the icons and the message boxes. VokarisSpellClient answers from the
// application object; tests and the pictures of the windows give their own.

#include <cstdint>

#include "core/IRenderer.h"
#include "core/stringW.h"
#include "core/stringvok.h"
#include "viskor/ui_game/MessageBoxFunction.h"

class CVokaris;
class Wnd;
class IconTable;
struct CClientPacket;
struct MagicLabelInfo;

class SpellClient {
 public:
  virtual ~SpellClient() = default;

  virtual void PostCommand(const CClientPacket& packet) = 0;
  virtual void PlayEventSound(int32_t id) = 0;
  virtual void PlayPlayerSound(int32_t id) = 0;
  // The quick-spell label of the place; null when the place has none.
  virtual const MagicLabelInfo* QuickSpellLabel(int32_t place) const = 0;
  // The pause key pressed and let go.
  virtual void TogglePause() = 0;
  // The first picture of the name in the icon table; -1 for none.
  virtual rend::TexHandle Icon(const CStr& name) const = 0;
  virtual int MessageBox(const CStrW& caption, const CStrW& text, int32_t style) = 0;
  // The window joins the client's shown game windows, or leaves them.
  virtual void ShowGameWnd(Wnd* wnd, bool shown) = 0;
};

class VokarisSpellClient final : public SpellClient {
 public:
  // icons may be null (no pictures); messageBox null shows ShowMessageBox.
  VokarisSpellClient(CVokaris& game, const IconTable* icons, MessageBoxFunction messageBox = nullptr)
      : m_game(game), m_icons(icons), m_messageBox(messageBox) {}

  void PostCommand(const CClientPacket& packet) override;
  void PlayEventSound(int32_t id) override;
  void PlayPlayerSound(int32_t id) override;
  const MagicLabelInfo* QuickSpellLabel(int32_t place) const override;
  void TogglePause() override;
  rend::TexHandle Icon(const CStr& name) const override;
  int MessageBox(const CStrW& caption, const CStrW& text, int32_t style) override;
  void ShowGameWnd(Wnd* wnd, bool shown) override;

  void SetIcons(const IconTable* icons) { m_icons = icons; }
  void SetMessageBox(MessageBoxFunction messageBox) { m_messageBox = messageBox; }

 private:
  CVokaris& m_game;
  const IconTable* m_icons;
  MessageBoxFunction m_messageBox;
};
