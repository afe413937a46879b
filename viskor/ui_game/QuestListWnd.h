#pragma once
// Quest rows and the quest lists of the quest log and the town window. Each item is a row
// with the quest's title, a text block with its description (collapsed until expanded), an
// optional picture and an expand button; sub-quests follow their main quest, indented.
//
// A row names its entry by the entry's ids and finds it in the client's quest vector each
// time it reads it, so a quest that arrives (and moves the vector) while a list is shown
// never leaves a row reading freed memory; a row whose entry is gone reads nothing.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/IRenderer.h"
#include "engine/ui/ImageWnd.h"
#include "viskor/client/ClientMirrors.h"
#include "viskor/ui_game/ItemListWnd.h"

class IconTable;
class PlusButtonWnd;

// An entry of a quest vector by its ids; the index is where it was when the row was made.
struct QuestRef {
  const std::vector<QuestEntry>* source = nullptr;
  std::size_t hint = 0;
  int32_t taskId = -1;
  int32_t questId = -1;
  int32_t townId = -1;

  // The entry, or null when the vector holds it no more.
  const QuestEntry* Find() const;
};

class QuestItemWnd : public Wnd {
 public:
  static constexpr int32_t kTakeCommand = 500802;
  static constexpr const char16_t* kOfferedColour = u"@fffed11b";
  static constexpr const char16_t* kPlainColour = u"@ffffffff";

  QuestItemWnd(const QuestRef& ref, bool showCheck);
  void DrawBackground(const DrawContext& ctx, uint32_t colour) override;
  uint32_t Draw(const DrawContext& ctx) override;
  int OnLButton(int pressed, const CVector2& point) override;
  int OnRButton(int pressed, const CVector2& point) override;

  const QuestEntry* Entry() const { return m_ref.Find(); }
  const QuestRef& Ref() const { return m_ref; }

  int32_t m_index = -1;
  bool m_showCheck;
  int32_t m_status = 0;
  PlusButtonWnd* m_button = nullptr;

 private:
  QuestRef m_ref;
};

class QuestTextWnd : public Wnd {
 public:
  uint32_t Draw(const DrawContext& ctx) override;
};

// Holds one reference of its background texture besides the image window's own picture.
class QuestPictureWnd : public ImageWnd {
 public:
  explicit QuestPictureWnd(rend::TexHandle background);
  ~QuestPictureWnd() override;
  QuestPictureWnd(const QuestPictureWnd&) = delete;
  QuestPictureWnd& operator=(const QuestPictureWnd&) = delete;
  uint32_t Draw(const DrawContext& ctx) override;

  rend::TexHandle m_background;
};

// Which entries a list shows and how.
struct QuestListRules {
  // The log shows check boxes and pictures from files only; the town list its town's quests.
  bool log = true;
  bool showAll = true;
  int32_t townId = -1;
  const IconTable* icons = nullptr;
};

class QuestListWnd : public ItemListWnd {
 public:
  enum Slot : int { SLOT_ROW = 0, SLOT_TEXT = 1, SLOT_PICTURE = 2, SLOT_BUTTON = 3 };
  static constexpr float kSubIndent = 30.0f;
  static constexpr float kButtonSize = 30.0f;
  static constexpr float kMargin = 5.0f;
  static constexpr float kTextX = 50.0f;
  static constexpr float kSubTextX = 80.0f;
  static constexpr float kPictureSize = 75.0f;
  static constexpr float kItemGap = 20.0f;

  // Empties the list and builds the rows of the candidate entries; the last row is selected.
  void Fill(const std::vector<QuestEntry>& entries, const QuestListRules& rules);
  // Expands the selected row's text and picture, or collapses them.
  void ExpandSelected();
  // Every item re-measures, then the command goes on to the list's owner.
  int OnCommand(Wnd* sender, int32_t id, int32_t param) override;

  QuestItemWnd* Row(int32_t index) const;
  // The frame size of the row pane; -1 without the pane or its frame.
  static float RowBorder();

 protected:
  bool MeasureItem(int32_t index, CRect& rect) override;
  bool PlaceItem(int32_t index, const CVector2& offset, const DrawContext& ctx) override;

 private:
  void AddRow(const std::vector<QuestEntry>& entries, std::size_t index, const QuestEntry* main,
              const QuestListRules& rules);
  Wnd* MakePicture(const QuestEntry& entry, const QuestEntry* main, float x, float y, const QuestListRules& rules);
};
