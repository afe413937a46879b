/*
 * Runs the end-of-level dialog from a message id to a modal result. SetUp fixes the type, which
 * then decides the picture, the button captions and what a click means. OnCommand stores the
 * chosen action and starts the darkening fade, and Update waits for that fade before Finish closes
 * the dialog. SetUp has to come before each showing, because it clears the action left by the last
 * one.
 */
#include "viskor/ui_game/WinLossDlg.h"

#include <string>

#include "core/Log.h"
#include "engine/ui/DialogFile.h"
#include "engine/ui/ImageWnd.h"
#include "viskor/client/CVokaris.h"
#include "viskor/ui_game/FadeWnd.h"
#include "viskor/ui_game/IconTable.h"

namespace {

constexpr int32_t kNetClient = 2;

void SetEnabled(Wnd* wnd, bool enabled) {
  wnd->m_style = enabled ? (wnd->m_style & ~WND_DISABLED) : (wnd->m_style | WND_DISABLED);
}

}  // namespace

WinLossDlg::WinLossDlg(const CStr& dialogFile, CVokaris& game, const IconTable* icons, FadeWnd* fade)
    : m_game(game), m_Icons(icons), m_Fade(fade) {
  LoadExistingDialog(this, dialogFile);
}

// For example, 9908 gives TYPE_LOST, while an unlisted id such as 9903 gives TYPE_GAME_OVER.
int32_t WinLossDlg::TypeOf(int32_t messageId) {
  switch (messageId) {
    case 9900:
    case 9920: return TYPE_WON;
    case 9901:
    case 9902:
    case 9908:
    case 9921: return TYPE_LOST;
    default: return TYPE_GAME_OVER;
  }
}

void WinLossDlg::SetUp(int32_t messageId) {
  m_Pending = true;
  m_type = TypeOf(messageId);
  SetUpButtons();
  if (auto* picture = dynamic_cast<ImageWnd*>(FindChildByName(m_PictureName))) {
    // The type doubles as the index into m_PictureNames, so the enum values and the order of the
    // names must stay in step.
    picture->SetImage(m_Icons ? m_Icons->GetTexture(m_PictureNames[m_type], 0) : rend::INVALID_HANDLE);
  }
  if (Wnd* text = FindChildByName(m_TextName)) {
    const DialogString* entry = m_game.GetDialogStrings().Find(messageId);
    text->SetCaption(entry ? entry->text : CStrW());
  }
  m_Closing = false;
  m_Action = ACTION_NONE;
}

void WinLossDlg::SetUpButtons() {
  Wnd* play = FindChildByName(m_PlayName);
  if (!play) return;
  const int32_t netMode = m_game.GetState().netMode;
  if (netMode == 0) {
    // In local play the caption matches ActionOf: a loss offers a replay.
    play->SetCaption(m_game.GetString(m_type == TYPE_LOST ? m_ReplayKey : m_FurtherKey));
    return;
  }
  play->SetCaption(m_game.GetString(m_FurtherKey));
  Wnd* mainMenu = FindChildByName(m_MainMenuName);
  if (!mainMenu) return;
  // A net client that lost is left with Play, which ActionOf maps to ACTION_CONTINUE.
  if (m_type == TYPE_LOST && netMode == kNetClient) {
    SetEnabled(mainMenu, false);
    SetEnabled(play, true);
  } else if (m_type != TYPE_LOST) {
    SetEnabled(mainMenu, true);
    SetEnabled(play, false);
  }
}

int WinLossDlg::OnInitModal() {
  // Being shown ends the pending state, so the request is not repeated.
  m_Pending = false;
  VOK_LOG(LOG_INFO, CStr("WL WinLossDlg->OnInitModal(), m_type==") + std::to_string(m_type).c_str());
  return 1;
}

// An unknown command returns the current action, which is ACTION_NONE after SetUp, so OnCommand
// ignores it.
int32_t WinLossDlg::ActionOf(int32_t command) const {
  if (command == CMD_MAIN_MENU) return ACTION_MAIN_MENU;
  if (command != CMD_PLAY) return m_Action;
  if (m_type == TYPE_WON) return ACTION_CONTINUE;
  if (m_type == TYPE_LOST) return m_game.GetState().netMode == 0 ? ACTION_REPLAY : ACTION_CONTINUE;
  return ACTION_MAIN_MENU;
}

int WinLossDlg::OnCommand(Wnd*, int32_t, int32_t param) {
  // A second click while the fade runs changes nothing: the first one chose.
  if (m_Closing) return 1;
  const int32_t action = ActionOf(param);
  if (action == ACTION_NONE) return 1;
  m_Action = action;
  if (!m_Fade) {
    // Without an overlay there is no fade to wait for.
    CloseModal(m_Action);
    return 1;
  }
  m_Fade->Start(m_game.GetConfig().cinematicFadePeriod.GetFloat(), FadeWnd::kDarken);
  // From here on Update watches the fade and further clicks are dropped.
  m_Closing = true;
  return 1;
}

int WinLossDlg::OnKey(uint16_t, uint8_t, bool) { return 1; }

int WinLossDlg::Update(uint32_t time, uint32_t elapsed) {
  if (!m_Closing || !m_Fade) return Wnd::Update(time, elapsed);
  // The overlay learns that its fade has ended when it works out its alpha.
  m_Fade->GetAlpha();
  if (m_Fade->IsRunning()) return Wnd::Update(time, elapsed);
  Finish();
  return 1;
}

// Called only from Update, after its null check on m_Fade. Clearing m_Closing keeps the next
// Update from finishing twice.
void WinLossDlg::Finish() {
  m_Fade->Start(m_game.GetConfig().cinematicFadePeriod.GetFloat(), FadeWnd::kClear);
  CloseModal(m_Action);
  m_Closing = false;
  VOK_LOG(LOG_INFO, CStr("WL WinLossDlg->CloseModal(), m_type==") + std::to_string(m_type).c_str());
}
