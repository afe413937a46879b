/*
 * Takes the screenshot on close before ClearScreen, which would otherwise wipe the picture;
 * without a renderer the picture is skipped and closing goes on.
 */
#include "viskor/client/FinalScreenWnd.h"

#include "core/IRenderer.h"
#include "engine/app/vokApplication.h"
#include "viskor/client/ClientGlobals.h"

FinalScreenWnd::FinalScreenWnd(vokApplication& application, const CStr& screenshotFile)
    : m_application(application), m_screenshotFile(screenshotFile) {}

int FinalScreenWnd::OnCloseModal() {
  if (IRenderer* renderer = m_application.GetRenderer()) {
    renderer->ScreenShot(m_screenshotFile.c_str(), -1, -1);
  }
  m_application.ClearScreen();
  GameMode = GS_SUSPENDED;
  return 1;
}
