/*
 * Shows the list of saved games in which the player picks a slot to save or load, or deletes one.
 * Run sets the mode and enters the modal loop; OnInitModal then fills the list with one row per
 * slot from SaveGames. Commands climb from the rows through the list to the dialog, which acts on
 * their param. Saving and loading are left to the caller: the dialog fills m_Choice, and Run
 * copies it out on RESULT_OK. A row's m_Index must match its place in the list, because selecting
 * and highlighting rely on it.
 */
#include "viskor/menus/SaveLoadDlg.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "core/CRect.h"
#include "engine/app/Codepage.h"
#include "engine/app/vokApplication.h"
#include "engine/ui/DialogFile.h"
#include "engine/ui/GfxServer.h"
#include "engine/ui/MessageBoxDlg.h"
#include "engine/ui/WndStation.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/menus/LevelTable.h"
#include "viskor/menus/SaveGames.h"
#include "viskor/ui_game/ListPlaceholder.h"

namespace {

constexpr float kPictureAspect = 1.3333334f;
constexpr float kNameRightMargin = 60.0f;
constexpr int32_t kTitleWidthLimit = 1000;
constexpr float kDateGap = 5.0f;
constexpr uint32_t kRowStyle = 0x220;
constexpr uint32_t kNameColour = 0xFF7F7F7F;

CStrW UiString(const char* key) {
  WndStation* station = GetWndStation();
  return station ? station->GetString(CStr(key)) : CStrW();
}

// Slot names are stored in the engine's codepage; NameOf makes the opposite conversion, so both
// must use the same one.
CStrW Wide(const CStr& text) {
  CStrW wide;
  wide.FromCStr(text, GetEngineCodepage());
  return wide;
}

// Day first: tm_mday 5, tm_mon 2 and tm_year 124 print as "05/03/2024", since months count from 0
// and years from 1900.
CStrW DateText(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return Wide(CStr::format_("%02d/%02d/%d  %02d:%02d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900,
                            local.tm_hour, local.tm_min));
}

IRenderer* Renderer() {
  vokApplication* application = GetApplication();
  return application ? application->GetRenderer() : nullptr;
}

// The file clock may have another epoch than the system clock, so the time goes through to_sys.
// The cast is needed because the two clocks' ticks may differ in length.
std::time_t ToTimeT(std::filesystem::file_time_type time) {
  return std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(time)));
}

// Accepts null because callers pass the result of FindChildByName straight in.
void SetStyleBits(Wnd* wnd, uint32_t bits, bool on) {
  if (!wnd) return;
  wnd->m_style = on ? (wnd->m_style | bits) : (wnd->m_style & ~bits);
}

}  // namespace

// ---- SaveNameEdit ----

int SaveNameEdit::OnKey(uint16_t code, uint8_t scanCode, bool pressed) {
  if (code == KEY_ENTER && !pressed) PassCommandToParent(this, m_id, SaveLoadDlg::CMD_OK);
  return EditWnd::OnKey(code, scanCode, pressed);
}

// ---- SaveSlotItem ----

SaveSlotItem::SaveSlotItem(float width, float height, const SaveSlotEntry* slot, int32_t mode,
                           const CStr& runningLevel) {
  Create(CStrW(), kRowStyle, RectAt(0.0f, 0.0f, width, height), 0);
  m_paneName = CStr("wnd3");
  m_PictureHeight = height - 2.0f * kMargin;
  // An inner height of 90 gives a width of 120, whatever the shape of the texture drawn into it.
  m_PictureWidth = m_PictureHeight * kPictureAspect;
  CStrW name;
  // A null slot makes the new-slot row: no folder, the running level's file and the present time.
  if (slot) {
    m_Folder = slot->folder;
    m_Quick = slot->quick;
    if (slot->hasInfo) {
      name = Wide(slot->info.name);
      m_LevelFile = slot->info.levelFile;
    }
    // The smallest time means there was no save_info.xml to date the slot, so no date is made from
    // it.
    if (slot->time != std::filesystem::file_time_type::min()) {
      m_Time = slot->time;
      m_DateText = DateText(ToTimeT(slot->time));
    }
    if (IRenderer* renderer = Renderer()) {
      m_Picture = renderer->AddTexture(CStr((slot->path / SaveGames::kPictureFile).string().c_str()), 0);
    }
  } else {
    m_LevelFile = runningLevel;
    // The largest time ranks this row above real slots. The date shown is taken from the clock
    // instead.
    m_Time = std::filesystem::file_time_type::max();
    m_DateText = DateText(std::time(nullptr));
  }
  m_NameBox = new SaveNameEdit(name, mode);
  // The box starts two margins past the picture's width, so its right edge falls at width - 60 +
  // kMargin.
  const float nameWidth = width - m_PictureWidth - kNameRightMargin - kMargin;
  m_NameBox->Create(name, mode == SaveLoadDlg::MODE_LOAD ? SaveNameEdit::kLoadStyle : SaveNameEdit::kSaveStyle,
                    RectAt(2.0f * kMargin + m_PictureWidth, height - kNameHeight - kMargin, nameWidth, kNameHeight),
                    SaveNameEdit::kCommand);
  m_NameBox->m_color = static_cast<int32_t>(kNameColour);
  m_NameBox->m_font = 1;
  AddChild(m_NameBox);
}

SaveSlotItem::~SaveSlotItem() {
  IRenderer* renderer = Renderer();
  if (renderer && m_Picture >= 0) renderer->ReleaseTexture(m_Picture);
}

// SaveGames keeps its own hold on this handle and releases it separately. The added reference pays
// for the release in this row's destructor.
void SaveSlotItem::SetPicture(rend::TexHandle picture) {
  IRenderer* renderer = Renderer();
  if (!renderer || picture < 0) return;
  if (m_Picture >= 0) renderer->ReleaseTexture(m_Picture);
  m_Picture = picture;
  renderer->ReferenceTexture(m_Picture);
}

void SaveSlotItem::DrawBackground(const DrawContext& ctx, uint32_t) {
  GfxServer* server = GetGfxServer();
  const auto* list = dynamic_cast<const SaveListWnd*>(GetParentWnd());
  if (!server) return;
  // The row shows the selection by its frame, because the dialog switches the list's own highlight
  // off.
  const int32_t look = list && list->GetSelected() == m_Index ? 1 : 0;
  server->DrawFrame(ctx, m_rect.AtOrigin(), 0, 7, m_paneName, look);
}

uint32_t SaveSlotItem::Draw(const DrawContext& ctx) {
  PaintBackground(ctx, 0);
  GfxServer* server = GetGfxServer();
  if (!server) return 0;
  const float x = 2.0f * kMargin + m_PictureWidth;
  const CVector2 title = server->MeasureText(m_LevelTitle, m_font, 1, kTitleWidthLimit, false, false);
  server->DrawText(ctx, CVector2(x, kMargin), m_LevelTitle, m_font, 1, false, false);
  // The date follows the measured title: a title 16 high puts it 21 below the title's top.
  server->DrawText(ctx, CVector2(x, kMargin + title.y + kDateGap), m_DateText, m_font, 1, false, false);
  const CRect picture = RectAt(kMargin, kMargin, m_PictureWidth, m_PictureHeight);
  if (m_Picture >= 0) server->DrawImage(ctx, picture, 0xFFFFFFFF, m_Picture);
  // Drawn after the picture so that it lies on top, and drawn even when there is no picture.
  server->DrawFrame(ctx, picture, 0, 6, CStr("wnd2"), 0);
  return 1;
}

int SaveSlotItem::OnCommand(Wnd* sender, int32_t id, int32_t param) {
  // The name box's command ends here as a choice of this row; other commands climb on to the list.
  if (param == SaveNameEdit::kCommand || id == SaveNameEdit::kCommand) {
    if (auto* list = dynamic_cast<SaveListWnd*>(GetParentWnd())) list->ChooseRow(m_Index);
    return 1;
  }
  return PassCommandToParent(sender, id, param);
}

// ---- SaveListWnd ----

SaveSlotItem* SaveListWnd::Row(int32_t index) const {
  // An index outside the list, such as that of a missing selection, gives null, so callers test
  // the row and not the index. The cast relies on AppendRow having put the row there.
  if (index < 0 || index >= GetCount()) return nullptr;
  return static_cast<SaveSlotItem*>(GetItem(index).windows[0]);
}

void SaveListWnd::AppendRow(SaveSlotItem* row) {
  ListItem item;
  item.windows[0] = row;
  AppendItem(item);
  // Set after the append, when the last position is the row's own.
  row->m_Index = GetCount() - 1;
  AddChild(row);
  Layout();
}

// Needed after a removal: with row 1 of four gone, rows 2 and 3 become 1 and 2. Stale numbers
// would highlight and choose the wrong row.
void SaveListWnd::Renumber() {
  for (int32_t i = 0; i < GetCount(); ++i) {
    if (SaveSlotItem* row = Row(i)) row->m_Index = i;
  }
}

void SaveListWnd::TellSelectionChanges() { PassCommandToParent(this, m_id, kSelectionChanges); }

void SaveListWnd::ChooseRow(int32_t index) {
  if (index < 0 || index >= GetCount()) return;
  // Stored before the selection moves, because the dialog looks up the row just left through
  // GetPrevious. Choosing the selected row again sends no command.
  m_Previous = GetSelected();
  SelectItem(index);
  if (index != m_Previous) TellSelectionChanges();
}

int SaveListWnd::OnLButton(int pressed, const CVector2& point) {
  if (pressed) {
    // Brings the row positions up to date before the click is compared with them.
    Layout();
    for (int32_t i = 0; i < GetCount(); ++i) {
      if (!ViewRect(i).Contains(point)) continue;
      ChooseRow(i);
      break;
    }
  }
  return Wnd::OnLButton(pressed, point);
}

int SaveListWnd::OnMouseWheel(int steps, const CVector2& point) {
  // The base class may move the selection, so the old one is kept first and compared afterwards.
  m_Previous = GetSelected();
  ItemListWnd::OnMouseWheel(steps, point);
  if (GetSelected() != m_Previous) TellSelectionChanges();
  return 1;
}

int SaveListWnd::OnCommand(Wnd* sender, int32_t id, int32_t param) { return PassCommandToParent(sender, id, param); }

bool SaveListWnd::MeasureItem(int32_t index, CRect& rect) {
  const SaveSlotItem* row = Row(index);
  if (!row) return false;
  // The gap belongs to the measured height but not to the row's own, which leaves it empty below
  // each row.
  rect = RectAt(0.0f, 0.0f, row->m_rect.w, row->m_rect.h + kGap);
  return true;
}

bool SaveListWnd::PlaceItem(int32_t index, const CVector2& offset, const DrawContext&) {
  SaveSlotItem* row = Row(index);
  if (!row) return false;
  CRect rect = row->m_rect;
  rect.x = offset.x;
  rect.y = offset.y;
  row->SetRect(rect);
  return true;
}

// ---- SaveLoadDlg ----

SaveLoadDlg::SaveLoadDlg(SaveGames& slots, const LevelTable* levels, MessageBoxFunction ask, const CStr& dialogFile)
    : m_Slots(slots), m_Levels(levels), m_Ask(ask ? ask : &ShowMessageBox) {
  LoadExistingDialog(this, dialogFile);
  auto list = std::make_unique<SaveListWnd>();
  // On failure the unique_ptr deletes the list and m_List is not set, which is why other methods
  // test it. On success it must let go, or the list in use would be deleted at the end of the
  // constructor.
  if (!ReplacePlaceholder(*this, CStr("SLButtonList"), *list)) return;
  m_List = list.release();
  m_List->m_listFlags = ItemListWnd::kNoHighlight;
  m_RowWidth = m_List->GetItemWidth();
  // The gaps lie between the rows, one fewer than the rows: four rows with gaps of 10 in a height
  // of 430 would get 100 each.
  m_RowHeight = (m_List->m_rect.h - (kRowsPerPage - 1) * SaveListWnd::kGap) / kRowsPerPage;
}

SaveLoadDlg::~SaveLoadDlg() {
  if (m_List) m_List->RemoveAll();
}

// Has to run before the dialog opens, since filling the list and setting the buttons both read
// m_Mode.
void SaveLoadDlg::SetMode(int32_t mode) {
  m_Mode = mode;
  const bool load = mode == MODE_LOAD;
  Wnd* title = FindChildByName(CStr("DlgName"));
  if (title && IsDirectChild(title)) title->SetCaption(UiString(load ? "LoadDialogCaption" : "SaveDialogCaption"));
  Wnd* ok = FindChildByName(CStr("SaveLoad"));
  if (ok && IsDirectChild(ok)) ok->SetCaption(UiString(load ? "load" : "save"));
}

// Callers use style 2 for questions and take 1 as yes; with style 1 they ignore the answer.
int32_t SaveLoadDlg::Ask(const char* key, int32_t style, const char* caption) const {
  return m_Ask(caption ? UiString(caption) : CStrW(), UiString(key), style);
}

void SaveLoadDlg::Close(int32_t result) {
  m_ClosedWith = result;
  CloseModal(result);
}

// The dialog can be run again, so the last run's choice is cleared. The waiting row is reset
// before FillList, which deletes the old rows and may set a new one.
int SaveLoadDlg::OnInitModal() {
  m_Choice = SaveSlotChoice();
  m_ClosedWith = 0;
  m_WaitingForPicture = nullptr;
  FillList();
  UpdateButtons();
  return 1;
}

void SaveLoadDlg::FillList() {
  if (!m_List) return;
  m_List->RemoveAll();
  std::vector<SaveSlotEntry> slots;
  // Without a profile folder the player is told and the list stays empty, with no new-slot row
  // either.
  if (!m_Slots.ListSlots(slots)) {
    Ask("ErrorProfileNotFound", 1, "error");
    return;
  }
  std::vector<SaveSlotItem*> rows;
  // The running level's file is handed over so that SetTitles can name the level of a save not yet
  // made.
  if (m_Mode == MODE_SAVE) rows.push_back(new SaveSlotItem(m_RowWidth, m_RowHeight, nullptr, m_Mode, m_Slots.RunningLevelFile()));
  for (const SaveSlotEntry& slot : slots) rows.push_back(new SaveSlotItem(m_RowWidth, m_RowHeight, &slot, m_Mode, CStr()));
  // The new-slot row stays first by rule; the slots follow newest first.
  const auto first = rows.begin() + (m_Mode == MODE_SAVE ? 1 : 0);
  // Times 10, 30 and 20 come out as 30, 20, 10; equal times keep the order of ListSlots. Sorting
  // before AppendRow makes each m_Index match its final place.
  std::stable_sort(first, rows.end(), [](const SaveSlotItem* a, const SaveSlotItem* b) { return a->m_Time > b->m_Time; });
  for (SaveSlotItem* row : rows) m_List->AppendRow(row);
  // The picture is not taken here but in the next Draw.
  if (m_Mode == MODE_SAVE && !rows.empty()) m_WaitingForPicture = rows.front();
  m_List->SelectItem(0);
  SetTitles();
}

void SaveLoadDlg::SetTitles() {
  if (!m_Levels) return;
  for (int32_t i = 0; i < m_List->GetCount(); ++i) {
    SaveSlotItem* row = m_List->Row(i);
    if (!row || row->m_LevelFile.empty()) continue;
    for (const LevelDesc& level : m_Levels->Rows()) {
      // Joins the two texts with a bar: "A" and "B" give "A|B". A row whose file matches no level
      // keeps its title.
      if (level.file == row->m_LevelFile) row->m_LevelTitle = level.diz0 + CStrW(u"|") + level.diz1;
    }
  }
}

SaveSlotItem* SaveLoadDlg::Selected() const { return m_List ? m_List->Row(m_List->GetSelected()) : nullptr; }

void SaveLoadDlg::UpdateButtons() {
  const bool empty = !m_List || m_List->GetCount() == 0;
  // Only loading needs an existing slot.
  SetStyleBits(FindChildByName(CStr("SaveLoad")), WND_DISABLED, m_Mode == MODE_LOAD && empty);
  Wnd* remove = FindChildByName(CStr("Delete"));
  SetStyleBits(remove, WND_VISIBLE, m_Mode != MODE_LOAD);
  if (m_Mode != MODE_LOAD) UpdateDeleteButton();
}

void SaveLoadDlg::UpdateDeleteButton() {
  const SaveSlotItem* row = Selected();
  // The new-slot row has no folder, so there is nothing to delete for it.
  SetStyleBits(FindChildByName(CStr("Delete")), WND_DISABLED, !row || row->m_Folder.empty());
}

CStr SaveLoadDlg::NameOf(const SaveSlotItem& row) const { return row.m_NameBox->GetCaption().ToCStr(GetEngineCodepage()); }

uint32_t SaveLoadDlg::Draw(const DrawContext& ctx) {
  if (m_WaitingForPicture) {
    // Grabbed before the dialog draws itself, so that this frame's dialog is not in the picture.
    // It is tried once: the waiting row is cleared even if the grab fails.
    if (m_Slots.GrabScreenshot()) m_WaitingForPicture->SetPicture(m_Slots.GetPicture());
    m_WaitingForPicture = nullptr;
  }
  return ModalWnd::Draw(ctx);
}

int SaveLoadDlg::OnCommand(Wnd* sender, int32_t id, int32_t param) {
  switch (param) {
    case CMD_SELECTION_CHANGES:
      // Runs after the selection has moved, so the row to look at is the previous one. When
      // loading, typed names do not matter.
      if (m_Mode == MODE_SAVE) NameMayHaveChanged();
      return 1;
    case CMD_NAME_BOX:
      if (auto* row = dynamic_cast<SaveSlotItem*>(sender)) m_List->ChooseRow(row->m_Index);
      return 1;
    case CMD_OK:
      Ok();
      return 1;
    case CMD_CANCEL:
      Close(RESULT_NO);
      return 1;
    case CMD_DELETE:
      DeleteSelected();
      return 1;
    default:
      return ModalWnd::OnCommand(sender, id, param);
  }
}

// The row left may carry a name typed into it: that is a wish to save there.
void SaveLoadDlg::NameMayHaveChanged() {
  SaveSlotItem* row = m_List->Row(m_List->GetPrevious());
  // Row 0 is the new slot in save mode, so it gets the question for a first save and other rows
  // the one for writing over. After any answer but 1 the typed text stays and the question returns
  // when the row is left again.
  if (row && row->m_NameBox->GetCaption() != row->m_NameBox->m_StoredName &&
      Ask(row->m_Index == 0 ? "SaveGame" : "ResaveGame", 2) == 1) {
    if (row->m_NameBox->GetCaption().empty()) {
      Ask("DemandName", 1);
    } else {
      m_Choice.name = NameOf(*row);
      // The empty folder makes SaveGame create a regular slot in place of writing to the quick
      // one.
      m_Choice.folder = row->m_Quick ? CStr() : row->m_Folder;
      m_Choice.flag = row->m_Quick ? 1 : 0;
      Close(RESULT_OK);
    }
  }
  UpdateDeleteButton();
}

void SaveLoadDlg::Ok() {
  SaveSlotItem* row = Selected();
  // An empty list has no selected row, so confirming closes the dialog as a refusal.
  if (!row) {
    Close(RESULT_NO);
    return;
  }
  if (m_Mode == MODE_SAVE) {
    OkSave(*row);
    return;
  }
  // Loading ends the game in progress, so the player is asked unless the main menu is showing.
  if (GameMode != GS_MENU && Ask("ExitCurGame", 2) != 1) return;
  m_Choice.name = NameOf(*row);
  // Unlike when saving, a quick row keeps its folder here, because LoadGame needs it together with
  // the flag to find the slot.
  m_Choice.folder = row->m_Folder;
  m_Choice.flag = row->m_Quick ? 1 : 0;
  Close(RESULT_OK);
}

// Renaming a quick slot saves a new regular slot and leaves the quick slot as it was.
void SaveLoadDlg::OkSave(SaveSlotItem& row) {
  if (row.m_NameBox->GetCaption().empty()) {
    Ask("DemandName", 1);
    return;
  }
  // The new-slot row writes over nothing and so needs no question.
  if (row.m_Index != 0 || !row.IsNewSlot()) {
    if (Ask("ResaveGame", 2) != 1) return;
  }
  m_Choice.name = NameOf(row);
  m_Choice.folder = row.m_Quick ? CStr() : row.m_Folder;
  m_Choice.flag = row.m_Quick ? 1 : 0;
  Close(RESULT_OK);
}

void SaveLoadDlg::DeleteSelected() {
  if (Ask("DeleteSavedGame", 2) != 1) return;
  SaveSlotItem* row = Selected();
  // This keeps the new-slot row in the list, and so at index 0 where the saving code expects it.
  if (!row || row->m_Folder.empty()) return;
  if (!m_Slots.DeleteSlot(row->m_Folder, row->m_Quick)) {
    Ask("ErrorDelete", 1, "error");
    return;
  }
  // The row goes only after its folder is deleted. Renumber must follow at once, and the buttons
  // are set last because another row may now be selected.
  m_List->RemoveItem(m_List->GetSelected());
  m_List->Renumber();
  UpdateButtons();
}

int32_t SaveLoadDlg::Run(int32_t mode, SaveSlotChoice& choice) {
  WndStation* station = GetWndStation();
  if (!station) return -1;
  SetMode(mode);
  const int32_t result = station->DoModal(this);
  // choice is left as it was unless the player confirmed; without a window station the result is
  // -1.
  if (result == RESULT_OK) choice = m_Choice;
  return result;
}
