#pragma once
// WinLossDlg: the modal dialog that ends a level. The client sets it up for the server's
// message id (won, lost or game over), which marks it pending; the frame then asks for it to
// be shown. It shows the type's picture and the message's text and offers two buttons, "Play"
// (go on, or replay a lost local level) and "MainMenu". A button fades the game out; when the
// fade has finished the dialog ends with its action and the game fades back in. Keys do
// nothing while it is shown.
//
// Missing children are skipped; their part of the set-up is not done.

#include <cstdint>

#include "core/stringvok.h"
#include "engine/ui/ModalWnd.h"

class CVokaris;
class FadeWnd;
class IconTable;

class WinLossDlg final : public ModalWnd {
 public:
  static constexpr const char* kDialogFile = "data\\if\\dialogs\\WinLossDlg.xml";
  enum Command : int32_t { CMD_PLAY = 600500, CMD_MAIN_MENU = 600501 };
  enum Type : int32_t { TYPE_WON = 0, TYPE_LOST = 1, TYPE_GAME_OVER = 2 };
  enum Action : int32_t { ACTION_NONE = -1, ACTION_MAIN_MENU = 0, ACTION_CONTINUE = 1, ACTION_REPLAY = 2 };

  // icons gives the pictures (null: none); fade is the game's overlay (null: a button closes
  // the dialog at once). All three outlive the dialog.
  WinLossDlg(const CStr& dialogFile, CVokaris& game, const IconTable* icons, FadeWnd* fade);
  WinLossDlg(const WinLossDlg&) = delete;
  WinLossDlg& operator=(const WinLossDlg&) = delete;
  ~WinLossDlg() override = default;

  // Prepares the dialog for the message id and marks it pending.
  void SetUp(int32_t messageId);
  // The type of a message id; game over for an id that is neither a win nor a loss.
  static int32_t TypeOf(int32_t messageId);

  int OnInitModal() override;
  int OnCommand(Wnd* sender, int32_t id, int32_t param) override;
  int OnKey(uint16_t code, uint8_t scanCode, bool pressed) override;
  int Update(uint32_t time, uint32_t elapsed) override;

  bool IsPending() const { return m_Pending; }
  bool IsClosing() const { return m_Closing; }
  int32_t GetType() const { return m_type; }
  int32_t GetAction() const { return m_Action; }

  CStr m_MainMenuName{"MainMenu"};
  CStr m_PlayName{"Play"};
  CStr m_PictureName{"Picture"};
  CStr m_ReplayKey{"Replay"};
  CStr m_FurtherKey{"Further"};
  CStr m_TextName{"Text"};
  CStr m_PictureNames[3] = {CStr("Win"), CStr("Loss"), CStr("GameOver")};

 private:
  void SetUpButtons();
  int32_t ActionOf(int32_t command) const;
  // Ends the modal run with the action and fades the game back in.
  void Finish();

  CVokaris& m_game;
  const IconTable* m_Icons;
  FadeWnd* m_Fade;
  int32_t m_type = TYPE_WON;
  int32_t m_Action = ACTION_NONE;
  bool m_Closing = false;
  bool m_Pending = false;
};
