#pragma once
// SaveLoadDlg: the modal dialog in which the player picks the slot to save into or to load.
// Every run lists the current profile's slots afresh, newest first, each row with the slot's
// picture, its level's title, its date and its name in an edit box; in save mode a row for a
// new slot comes first, always, whatever the other rows' dates. The dialog only chooses:
// closed with OK it leaves the name, the folder and the quick flag of the choice, and the
// caller saves or loads; deleting a slot happens here.
//
// It lives with the menus because it lists the profile's slots (SaveGames) and looks the
// levels' titles up in the level table, both of the menus.
//
// The dialog file provides "DlgName", "SLButtonList" (the list's placeholder), "SaveLoad"
// (600302), "Delete" (600304) and a cancel button (600303).

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/IRenderer.h"
#include "core/stringW.h"
#include "core/stringvok.h"
#include "engine/ui/ButtonWnd.h"
#include "engine/ui/EditWnd.h"
#include "engine/ui/ModalWnd.h"
#include "viskor/client/GameShell.h"
#include "viskor/ui_game/ItemListWnd.h"
#include "viskor/ui_game/MessageBoxFunction.h"

class LevelTable;
class SaveGames;
class SaveListWnd;
struct SaveSlotEntry;

// A row's name box. Enter asks the dialog for OK.
class SaveNameEdit final : public EditWnd {
 public:
  static constexpr int32_t kCommand = 600301;
  static constexpr uint32_t kSaveStyle = 0x3220;
  static constexpr uint32_t kLoadStyle = 0x3320;

  SaveNameEdit(const CStrW& storedName, int32_t mode) : m_StoredName(storedName), m_Mode(mode) {}
  int OnKey(uint16_t code, uint8_t scanCode, bool pressed) override;

  // The name the slot had; empty for the new-slot row.
  CStrW m_StoredName;
  int32_t m_Mode;
};

// One row of the list: a slot, or (no folder) the new slot of save mode.
class SaveSlotItem final : public ButtonWnd {
 public:
  static constexpr float kMargin = 20.0f;
  static constexpr float kNameHeight = 30.0f;

  // The row's rectangle at the origin with the row's size; the slot (null for the new-slot
  // row, which takes runningLevel and the time now).
  SaveSlotItem(float width, float height, const SaveSlotEntry* slot, int32_t mode, const CStr& runningLevel);
  ~SaveSlotItem() override;
  SaveSlotItem(const SaveSlotItem&) = delete;
  SaveSlotItem& operator=(const SaveSlotItem&) = delete;

  void DrawBackground(const DrawContext& ctx, uint32_t colour) override;
  uint32_t Draw(const DrawContext& ctx) override;
  int OnCommand(Wnd* sender, int32_t id, int32_t param) override;

  // The picture: the row takes a reference of its own, which it releases when it goes.
  void SetPicture(rend::TexHandle picture);
  bool IsNewSlot() const { return m_Folder.empty(); }

  int32_t m_Index = 0;
  SaveNameEdit* m_NameBox = nullptr;
  CStr m_LevelFile;
  CStrW m_LevelTitle;
  CStrW m_DateText;
  // Newest first; the new-slot row is pinned before every slot.
  std::filesystem::file_time_type m_Time = std::filesystem::file_time_type::min();
  CStr m_Folder;
  bool m_Quick = false;
  rend::TexHandle m_Picture = rend::INVALID_HANDLE;
  float m_PictureWidth = 0.0f;
  float m_PictureHeight = 0.0f;
};

// The list of rows; it tells the dialog when its selection moved (600300), the row left
// being the previous one.
class SaveListWnd final : public ItemListWnd {
 public:
  static constexpr float kGap = 20.0f;
  static constexpr int32_t kSelectionChanges = 600300;

  int OnLButton(int pressed, const CVector2& point) override;
  int OnMouseWheel(int steps, const CVector2& point) override;
  int OnCommand(Wnd* sender, int32_t id, int32_t param) override;

  // The row is chosen as a press on it chooses it: the dialog hears of the change first.
  void ChooseRow(int32_t index);
  SaveSlotItem* Row(int32_t index) const;
  void AppendRow(SaveSlotItem* row);
  // The rows' indexes after a removal.
  void Renumber();
  int32_t GetPrevious() const { return m_Previous; }

 protected:
  bool MeasureItem(int32_t index, CRect& rect) override;
  bool PlaceItem(int32_t index, const CVector2& offset, const DrawContext& ctx) override;

 private:
  void TellSelectionChanges();
  int32_t m_Previous = 0;
};

class SaveLoadDlg final : public ModalWnd {
 public:
  static constexpr const char* kDialogFile = "data\\if\\dialogs\\SaveLoad.xml";
  enum Command : int32_t {
    CMD_SELECTION_CHANGES = 600300,
    CMD_NAME_BOX = 600301,
    CMD_OK = 600302,
    CMD_CANCEL = 600303,
    CMD_DELETE = 600304,
  };
  enum Mode : int32_t { MODE_SAVE = 0, MODE_LOAD = 1 };
  static constexpr int32_t kRowsPerPage = 3;

  // The slots, the level table (may be null: no titles) and the questions' box (null:
  // ShowMessageBox) outlive the dialog.
  SaveLoadDlg(SaveGames& slots, const LevelTable* levels, MessageBoxFunction ask = nullptr,
              const CStr& dialogFile = CStr(kDialogFile));
  ~SaveLoadDlg() override;
  SaveLoadDlg(const SaveLoadDlg&) = delete;
  SaveLoadDlg& operator=(const SaveLoadDlg&) = delete;

  void SetMode(int32_t mode);
  int OnInitModal() override;
  int OnCommand(Wnd* sender, int32_t id, int32_t param) override;
  uint32_t Draw(const DrawContext& ctx) override;

  // What the game shell's RunSaveLoadDialog does: the mode set, the dialog run modally on the
  // station; its result (1 OK, 2 cancel), and on OK the choice. -1 without a station.
  int32_t Run(int32_t mode, SaveSlotChoice& choice);

  SaveListWnd* GetList() const { return m_List; }
  const SaveSlotChoice& GetChoice() const { return m_Choice; }
  // The result the dialog last closed with; 0 while open.
  int32_t GetClosedWith() const { return m_ClosedWith; }
  int32_t GetMode() const { return m_Mode; }

 private:
  void FillList();
  void SetTitles();
  void UpdateButtons();
  void UpdateDeleteButton();
  void NameMayHaveChanged();
  void Ok();
  void OkSave(SaveSlotItem& row);
  void DeleteSelected();
  void Close(int32_t result);
  int32_t Ask(const char* key, int32_t style, const char* caption = nullptr) const;
  CStr NameOf(const SaveSlotItem& row) const;
  SaveSlotItem* Selected() const;

  SaveGames& m_Slots;
  const LevelTable* m_Levels;
  MessageBoxFunction m_Ask;
  SaveListWnd* m_List = nullptr;  // a child
  float m_RowWidth = 0.0f;
  float m_RowHeight = 0.0f;
  int32_t m_Mode = MODE_SAVE;
  SaveSlotChoice m_Choice;
  int32_t m_ClosedWith = 0;
  // The new-slot row that takes the game view's picture at the first drawing.
  SaveSlotItem* m_WaitingForPicture = nullptr;
};
