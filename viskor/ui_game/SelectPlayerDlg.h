#pragma once
// SelectPlayerDlg: the modal dialog in which a new player types a name and picks one of the
// four mages. The caller makes a fresh one for every use, runs it with WndStation::DoModal and
// reads the two results after it ends with 1: the typed name (never empty) and the chosen
// mage's name. 3 means cancelled.
//
// Its children come from the dialog file: the four choice buttons named after the mages, the
// portrait "SelPortrait", the description "Diz", the name field (id 500605), OK and Cancel.
// Missing children and a missing description file are logged; the dialog runs without them.

#include <cstdint>

#include "core/stringW.h"
#include "core/stringvok.h"
#include "engine/ui/ModalWnd.h"
#include "viskor/ui_game/MessageBoxFunction.h"

class IconTable;

class SelectPlayerDlg : public ModalWnd {
 public:
  static constexpr int32_t kChoiceCount = 4;
  enum Command : int32_t {
    CMD_CANCEL = 500600,
    CMD_FIRST_CHOICE = 500601,
    CMD_NAME = 500605,
    CMD_OK = 500606,
  };

  // icons gives the portraits (none: no pictures); messageBox asks for a name (ShowMessageBox
  // when none is given).
  SelectPlayerDlg(const CStr& dialogFile, const IconTable* icons, MessageBoxFunction messageBox = nullptr);
  SelectPlayerDlg(const SelectPlayerDlg&) = delete;
  SelectPlayerDlg& operator=(const SelectPlayerDlg&) = delete;
  ~SelectPlayerDlg() override = default;

  // Chooses the mage; an index outside 0-3 chooses the first and gives false, as does a
  // missing portrait or description window.
  bool Select(int32_t index);
  // The descriptions from the texts file; false when it cannot be read.
  bool LoadDescriptions();
  int OnCommand(Wnd* sender, int32_t id, int32_t param) override;

  CStr m_PortraitName{"SelPortrait"};
  CStr m_TextName{"Diz"};
  CStr m_TextsFile{"data\\if\\diz\\player_diz.xml"};
  CStr m_TextsRoot{"player_description"};
  CStr m_ChoiceNames[kChoiceCount] = {CStr("RedWizard"), CStr("GreenWizard"), CStr("BlueWizard"), CStr("Leader")};
  Wnd* m_Choices[kChoiceCount] = {nullptr, nullptr, nullptr, nullptr};
  CStrW m_Descriptions[kChoiceCount];
  int32_t m_Selected = 0;
  CStrW m_PlayerName;
  CStr m_ModelName;

 private:
  // Cuts the typed name back to what fits its field.
  void FitName(Wnd* field);
  void Accept();

  const IconTable* m_Icons;
  MessageBoxFunction m_MessageBox;
};
