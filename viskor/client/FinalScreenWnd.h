#pragma once
// FinalScreenWnd: the closing screen of the campaign. The client fills and runs it; when it
// closes it keeps a picture of itself in "<profile name>_win.tga" in the working folder, clears
// the screen to black and suspends the game, which then goes back to the main menu.

#include "core/stringvok.h"
#include "engine/ui/ModalWnd.h"

class vokApplication;

class FinalScreenWnd final : public ModalWnd {
 public:
  // The application outlives the screen; the picture goes into the file.
  FinalScreenWnd(vokApplication& application, const CStr& screenshotFile);
  // Always 1: the screen may close.
  int OnCloseModal() override;

 private:
  vokApplication& m_application;
  CStr m_screenshotFile;
};
