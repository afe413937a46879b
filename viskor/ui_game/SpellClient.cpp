/*
 * Forwards the spell windows' requests to the application object, apart from icons and message
 * boxes, which go to the table and function supplied by the owner. Missing sound, icon table or
 * message function is handled here, so callers need no checks of their own.
 */
#include "viskor/ui_game/SpellClient.h"

#include "engine/ui/MessageBoxDlg.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/PlayerSound.h"
#include "viskor/ui_game/IconTable.h"

namespace {

// The client's impulse of the pause key.
constexpr int32_t kPauseImpulse = 43;

}  // namespace

void VokarisSpellClient::PostCommand(const CClientPacket& packet) { m_game.PostCommand(packet); }

void VokarisSpellClient::PlayEventSound(int32_t id) { m_game.PlayEventSound(id); }

void VokarisSpellClient::PlayPlayerSound(int32_t id) {
  if (PlayerSound* sound = m_game.GetPlayerSound()) sound->Play(id);
}

const MagicLabelInfo* VokarisSpellClient::QuickSpellLabel(int32_t place) const {
  const auto& labels = m_game.GetMirrors().QuickSpellLabels();
  // A negative place, one past the end and an unset entry all give null, so the caller may pass a
  // place unchecked.
  if (place < 0 || place >= static_cast<int32_t>(labels.size()) || !labels[static_cast<std::size_t>(place)]) return nullptr;
  return &*labels[static_cast<std::size_t>(place)];
}

void VokarisSpellClient::TogglePause() {
  m_game.SetImpulseState(kPauseImpulse, 1, 0, 0);
  // Cleared in the same call so that the impulse is not left set after one toggle.
  m_game.ClearImpulse(kPauseImpulse);
}

rend::TexHandle VokarisSpellClient::Icon(const CStr& name) const {
  return m_icons ? m_icons->GetTexture(name, 0) : rend::INVALID_HANDLE;
}

int VokarisSpellClient::MessageBox(const CStrW& caption, const CStrW& text, int32_t style) {
  return m_messageBox ? m_messageBox(caption, text, style) : ShowMessageBox(caption, text, style);
}

void VokarisSpellClient::ShowGameWnd(Wnd* wnd, bool shown) {
  if (shown) {
    m_game.ShowGameWnd(wnd);
  } else {
    m_game.HideGameWnd(wnd);
  }
}
