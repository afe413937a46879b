/*
 * Lets the player pick one of four choices and type a name, and keeps both for the caller. The
 * constructor loads the dialog, finds the choice windows, reads the descriptions and selects the
 * first choice, in that order, because Select uses what the earlier steps found. Later commands
 * arrive in OnCommand, which changes the choice, trims the name or ends the dialog.
 */
#include "viskor/ui_game/SelectPlayerDlg.h"

#include <cstddef>

#include "core/Log.h"
#include "core/XmlDocument.h"
#include "engine/app/Codepage.h"
#include "engine/ui/DialogFile.h"
#include "engine/ui/GfxServer.h"
#include "engine/ui/ImageWnd.h"
#include "engine/ui/MessageBoxDlg.h"
#include "engine/ui/WndStation.h"
#include "viskor/ui_game/IconTable.h"
#include "viskor/ui_game/XmlElements.h"

namespace {

constexpr const char* kBadResource = "SelectPlayerDlg: incorrect resource";
// The look of the chosen mage's button and of the others.
constexpr uint32_t kChosenState = 0;
constexpr uint32_t kOtherState = 3;
// The texts file is a modder's: items past this many are not read.
constexpr std::size_t kMaxItems = 4096;

}  // namespace

SelectPlayerDlg::SelectPlayerDlg(const CStr& dialogFile, const IconTable* icons, MessageBoxFunction messageBox)
    : m_Icons(icons), m_MessageBox(messageBox ? messageBox : &ShowMessageBox) {
  LoadExistingDialog(this, dialogFile);
  for (int32_t i = 0; i < kChoiceCount; ++i) {
    m_Choices[i] = FindChildByName(m_ChoiceNames[i]);
    if (!m_Choices[i]) VOK_LOG(LOG_INFO, kBadResource);
  }
  if (!LoadDescriptions()) VOK_LOG(LOG_INFO, "SelectPlayerDlg: cannot load diz file");
  if (!Select(0)) VOK_LOG(LOG_INFO, kBadResource);
}

bool SelectPlayerDlg::LoadDescriptions() {
  return xmlwalk::ReadDescriptions(m_TextsFile, m_TextsRoot.c_str(), kMaxItems, [this](const CStr& id, const CStrW& text) {
    for (int32_t i = 0; i < kChoiceCount; ++i) {
      // An item whose id is not one of the choice names is ignored, and a repeated id overwrites
      // the earlier text.
      if (m_ChoiceNames[i] == id) m_Descriptions[i] = text;
    }
  });
}

bool SelectPlayerDlg::Select(int32_t index) {
  bool result = true;
  if (index < 0 || index >= kChoiceCount) {
    // A bad index falls back to the first choice and the rest still runs, so Select(7) leaves a
    // complete selection of 0 and returns false.
    index = 0;
    result = false;
  }
  m_Selected = index;
  for (int32_t i = 0; i < kChoiceCount; ++i) {
    if (m_Choices[i]) m_Choices[i]->m_color = static_cast<int32_t>(i == index ? kChosenState : kOtherState);
  }
  auto* portrait = dynamic_cast<ImageWnd*>(FindChildByName(m_PortraitName));
  if (portrait) {
    // Without an icon table the portrait is set to the invalid handle, so the picture of an
    // earlier choice does not stay.
    portrait->SetImage(m_Icons ? m_Icons->GetTexture(m_ChoiceNames[index], 1) : rend::INVALID_HANDLE);
  } else {
    result = false;
  }
  if (Wnd* text = FindChildByName(m_TextName)) {
    text->SetCaption(m_Descriptions[index]);
  } else {
    result = false;
  }
  m_ModelName = m_ChoiceNames[index];
  return result;
}

int SelectPlayerDlg::OnCommand(Wnd* sender, int32_t, int32_t param) {
  if (param == CMD_CANCEL) {
    // The range ends just before CMD_NAME: 500603 selects index 2, while 500605 is the name field.
    CloseModal(RESULT_CANCEL);
  } else if (param >= CMD_FIRST_CHOICE && param < CMD_FIRST_CHOICE + kChoiceCount) {
    Select(param - CMD_FIRST_CHOICE);
  } else if (param == CMD_NAME) {
    FitName(sender);
  } else if (param == CMD_OK) {
    Accept();
  }
  return 1;
}

void SelectPlayerDlg::FitName(Wnd* field) {
  GfxServer* server = GetGfxServer();
  if (!field || !server) return;
  CStrW text = field->GetCaption();
  const int32_t width = static_cast<int32_t>(field->m_rect.w);
  // Typing adds one character at a time; a pasted or preset text is cut as far as it takes.
  while (!text.empty() && server->MeasureText(text, field->m_font, 0, width, true, true).x > field->m_rect.w) {
    text.erase(text.length() - 1, 1);
  }
  // The caption is set again only if characters were cut off.
  if (text.length() != field->GetCaption().length()) field->SetCaption(text);
}

void SelectPlayerDlg::Accept() {
  Wnd* field = FindChildById(CMD_NAME);
  m_PlayerName = field ? field->GetCaption() : CStrW();
  // An empty name keeps the dialog open and asks for one, so RESULT_OK implies a name of at least
  // one character.
  if (!m_PlayerName.empty()) {
    CloseModal(RESULT_OK);
    return;
  }
  WndStation* station = GetWndStation();
  m_MessageBox(CStrW(), station ? station->GetString("DemandPlayerName") : CStrW(), 1);
}
