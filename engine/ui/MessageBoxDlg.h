#pragma once
// The message dialogs: a text with OK, Yes/No or Yes/No/Cancel buttons (MessageBoxDlg), and
// the same with a picture left of the text and a sound played when it opens
// (ImageMessageDlg). Both build their controls when WndStation::DoModal opens them and end
// with the id of the clicked button: the positive result for OK or Yes, 2 for No, 3 for
// Cancel (also Escape). ShowMessageBox shows a message box centred on the screen and waits
// for the answer.
//
// Neither has a class record of its own: they report "ModalWnd".

#include <cstdint>

#include "core/stringvok.h"
#include "engine/ui/ModalWnd.h"

class ButtonWnd;
class ImageWnd;

class MessageBoxDlg : public ModalWnd {
 public:
  // The button flags: the low two bits choose the buttons, bit 8 centres the dialog in its
  // parent once its size is known.
  enum ButtonFlag : int32_t {
    MB_NOBUTTONS = 0,
    MB_OK = 1,
    MB_YESNO = 2,
    MB_YESNOCANCEL = 3,
    MB_BUTTONMASK = 3,
    MB_CENTER = 8,
  };
  static constexpr int32_t kMaxButtons = 3;

  MessageBoxDlg() = default;
  MessageBoxDlg(const MessageBoxDlg&) = delete;
  MessageBoxDlg& operator=(const MessageBoxDlg&) = delete;
  ~MessageBoxDlg() override = default;

  using ModalWnd::Create;
  // The dialog at rect; the caption is kept but not shown once the dialog opens. textWidth
  // is the widest the message may grow, in UI units. 0 when the window cannot be created.
  int Create(const CStrW& caption, const CStrW& text, const CRect& rect, int32_t buttonFlags, int32_t positiveResult,
             int32_t textWidth);
  int OnInitModal() override;
  // Running modally, a button ends the dialog with its id; otherwise its id is posted as an
  // event of that type (param in data0), so that a positive result in the user range reaches
  // the game. 1.
  int OnCommand(Wnd* sender, int32_t id, int32_t param) override;

  ButtonWnd* m_buttons[kMaxButtons] = {nullptr, nullptr, nullptr};
  int32_t m_buttonFlags = 0;
  CStrW m_text;
  CStrW m_header;  // not used by the standard dialogs
  int32_t m_positiveResult = RESULT_OK;
  int32_t m_textWidth = 1000;

 protected:
  // Lays out the message with the picture window (or null) left of it, then the buttons.
  void LayoutMessage(const Wnd* picture);

 private:
  Wnd* AddLabel(const CRect& area, int32_t textWidth);
  void AddButtons(float y);
  void CentreInParent();
};

class ImageMessageDlg : public MessageBoxDlg {
 public:
  ImageMessageDlg() = default;
  // Deletes the sound and releases the picture.
  ~ImageMessageDlg() override;

  using MessageBoxDlg::Create;
  // As MessageBoxDlg::Create, then the sound (when sound is on and the name is not empty)
  // and the picture (when it loads), shown at (10, 10) in its own size. 0 when the window
  // cannot be created.
  int Create(const CStrW& caption, const CStrW& text, const CStr& pictureName, const CStr& soundName, const CRect& rect,
             int32_t buttonFlags, int32_t positiveResult, int32_t textWidth);
  // The message layout, then the sound starts.
  int OnInitModal() override;

  rend::TexHandle m_pictureTexture = -1;
  ImageWnd* m_pictureWnd = nullptr;
  CStr m_soundName;
  int32_t m_soundId = -1;
  int32_t m_soundChannel = 0;

 private:
  void LoadSound();
  void LoadPicture(const CStr& name);
};

// A message box of 300 by 200 units centred on the screen, run modally; its result (the OK
// or Yes button gives 1), 0 without a window station.
int ShowMessageBox(const CStrW& caption, const CStrW& text, int32_t buttonFlags);
