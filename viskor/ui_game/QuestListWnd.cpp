/*
 * Builds rows from a quest vector, stacks them as list items and draws them. Fill picks the
 * entries, and AddRow makes up to four windows for an entry, which are children of the list as
 * well as slots of one ListItem. MeasureItem and PlaceItem give the items their height and
 * position. A press on the plus button reaches OnCommand, which drops the measured sizes and
 * passes the command on; QuestLog answers it with ExpandSelected. The row height from AddRow and
 * the caption area in QuestItemWnd::Draw rest on the same margins and must change together.
 */
#include "viskor/ui_game/QuestListWnd.h"

#include <algorithm>

#include "engine/ui/GfxServer.h"
#include "engine/ui/Skin.h"
#include "engine/ui/WndStation.h"
#include "viskor/ui_game/IconTable.h"
#include "viskor/ui_game/PlusButtonWnd.h"

namespace {

constexpr uint32_t kRowStyle = 0x220;
constexpr uint32_t kTextStyle = 0x100;
constexpr uint32_t kTitleFont = 0;
constexpr int32_t kWrap = 2;
constexpr float kCheckSize = 30.0f;

// The context of a part of the window: its origin moved, its size the part's.
DrawContext PartOf(const DrawContext& ctx, const CRect& part) {
  DrawContext inner = ctx;
  inner.x += part.x;
  inner.y += part.y;
  inner.w = part.w;
  inner.h = part.h;
  return inner;
}

bool Matches(const QuestEntry& entry, const QuestRef& ref) {
  return entry.dialogStringId == ref.taskId && entry.questId == ref.questId && entry.townId == ref.townId;
}

// The log takes entries with status 0, or all of them with showAll; otherwise the town alone
// decides and the status is not looked at.
bool IsCandidate(const QuestEntry& entry, const QuestListRules& rules) {
  if (rules.log) return entry.status == 0 || rules.showAll;
  return entry.townId == rules.townId;
}

// Without a server, text or width the height is 0, which AddRow turns into the smallest row and
// ExpandSelected into bare margins.
float TextHeight(const CStrW& text, int32_t font, float width) {
  GfxServer* server = GetGfxServer();
  if (!server || text.empty() || width <= 0.0f) return 0.0f;
  return server->MeasureText(text, font, kWrap, static_cast<int32_t>(width), true, true).y;
}

}  // namespace

// ---- QuestRef ----

const QuestEntry* QuestRef::Find() const {
  // The remembered index is tried first, which is quick while the vector is unchanged. The ids are
  // compared even there, since another entry may have moved to that index; on a mismatch the whole
  // vector is searched.
  if (!source) return nullptr;
  if (hint < source->size() && Matches((*source)[hint], *this)) return &(*source)[hint];
  for (const QuestEntry& entry : *source) {
    if (Matches(entry, *this)) return &entry;
  }
  return nullptr;
}

// ---- QuestItemWnd ----

QuestItemWnd::QuestItemWnd(const QuestRef& ref, bool showCheck) : m_showCheck(showCheck), m_ref(ref) {
  m_paneName = CStr("questLog");
  m_paneFlags = 7;
  m_wrap = kWrap;
}

void QuestItemWnd::DrawBackground(const DrawContext& ctx, uint32_t) {
  GfxServer* server = GetGfxServer();
  if (!server) return;
  const auto* list = dynamic_cast<const ItemListWnd*>(GetParentWnd());
  const QuestEntry* entry = Entry();
  // Look 2 marks a main quest and 0 a plain row. Selection is tested last, so look 1 wins over
  // both. An entry that is gone draws as plain.
  int32_t look = entry && entry->mainquest != 0 ? 2 : 0;
  if (list && list->GetSelected() == m_index) look = 1;
  server->DrawFrame(ctx, CRect(m_rect.w, m_rect.h), GfxServer::CLR_DEFAULT, m_paneFlags, m_paneName, look);
}

uint32_t QuestItemWnd::Draw(const DrawContext& ctx) {
  DrawBackground(ctx, GfxServer::CLR_DEFAULT);
  const float border = QuestListWnd::RowBorder();
  GfxServer* server = GetGfxServer();
  // Without the row pane there is no frame size to place things by, so the check mark and the
  // caption are left out.
  if (border < 0.0f || !server) return 1;
  const float check = m_showCheck ? kCheckSize : 0.0f;
  if (m_showCheck) {
    // A status other than 1 or 2 shows image 0.
    const int32_t image = m_status == 1 || m_status == 2 ? m_status : 0;
    server->DrawFrame(ctx, RectAt(QuestListWnd::kButtonSize + border, border, kCheckSize, kCheckSize),
                      GfxServer::CLR_DEFAULT, GfxServer::PANE_BACKGROUND, CStr("LogCheck"), image);
  }
  // The caption starts right of the button and the check mark and ends a margin and a border
  // before the right edge. With border 3, a check mark and a row 400 wide, it starts at 68 and is
  // 324 wide.
  const float left = check + QuestListWnd::kMargin + QuestListWnd::kButtonSize + border;
  CRect caption = RectAt(left, 0.0f, m_rect.w - (check + 2.0f * QuestListWnd::kMargin + 2.0f * border + QuestListWnd::kButtonSize),
                m_rect.h);
  // This is the height AddRow gives a row whose title is no taller than the button, 36 with border
  // 3; such a caption is centred. A taller row has its caption inset by margin and border above
  // and below, the same 2 * (5 + 3) that AddRow added to the title's height.
  if (2.0f * border + QuestListWnd::kButtonSize >= m_rect.h) {
    m_style |= WND_CENTERY;
  } else {
    m_style &= ~static_cast<uint32_t>(WND_CENTERY);
    caption.y += QuestListWnd::kMargin + border;
    caption.h -= 2.0f * (QuestListWnd::kMargin + border);
  }
  DrawCaption(PartOf(ctx, caption));
  return 1;
}

int QuestItemWnd::OnLButton(int pressed, const CVector2& point) {
  // The row handles the click first and the plus button is activated afterwards, so the button
  // ends up as the active window.
  const int result = Wnd::OnLButton(pressed, point);
  WndStation* station = GetWndStation();
  if (station && m_button) station->Activate(m_button);
  return result;
}

int QuestItemWnd::OnRButton(int pressed, const CVector2& point) {
  // The take command goes out on the press alone. The click then runs as a left click too, so a
  // right click also does what a left one does to the row.
  if (pressed) NotifyParent(kTakeCommand);
  return OnLButton(pressed, point);
}

// ---- QuestTextWnd ----

uint32_t QuestTextWnd::Draw(const DrawContext& ctx) {
  DrawBackground(ctx, static_cast<uint32_t>(m_color));
  const float inset = QuestListWnd::kMargin;
  // The text area is the width less the button size and one margin. ExpandSelected measures with
  // the same deduction, so both must change together.
  DrawCaption(PartOf(ctx, RectAt(QuestListWnd::kButtonSize, inset, m_rect.w - QuestListWnd::kButtonSize - inset,
                                m_rect.h - 2.0f * inset)));
  return 1;
}

// ---- QuestPictureWnd ----

QuestPictureWnd::QuestPictureWnd(rend::TexHandle background) : m_background(background) {
  IRenderer* renderer = UiRenderer();
  // The handle is kept only if a reference was taken. Without a renderer it becomes invalid, so
  // the destructor does not release a reference this window never had.
  if (renderer && m_background >= 0) {
    renderer->ReferenceTexture(m_background);
  } else {
    m_background = rend::INVALID_HANDLE;
  }
}

QuestPictureWnd::~QuestPictureWnd() {
  IRenderer* renderer = UiRenderer();
  if (renderer && m_background >= 0) renderer->ReleaseTexture(m_background);
}

uint32_t QuestPictureWnd::Draw(const DrawContext& ctx) {
  GfxServer* server = GetGfxServer();
  // The background goes first so that the picture is drawn over it.
  if (server && m_background >= 0) server->DrawImage(ctx, CRect(m_rect.w, m_rect.h), 0xFFFFFFFFu, m_background);
  return ImageWnd::Draw(ctx);
}

// ---- QuestListWnd ----

float QuestListWnd::RowBorder() {
  GfxServer* server = GetGfxServer();
  const SkinPane* pane = server ? server->FindPane(CStr("questLog")) : nullptr;
  const SkinFrame* frame = pane ? pane->FrameFor(0) : nullptr;
  // A negative result means no frame was found, which differs from a frame of width 0; callers
  // test for it before using the value.
  return frame ? static_cast<float>(frame->barWidth) : -1.0f;
}

QuestItemWnd* QuestListWnd::Row(int32_t index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  // The static cast relies on AddRow putting a QuestItemWnd in this slot; an item built otherwise
  // must do the same.
  return static_cast<QuestItemWnd*>(GetItem(index).windows[SLOT_ROW]);
}

// Walks the vector for main quests, and for each one walks it again for its sub-quests, so these
// follow their main quest whatever their order in the vector. A sub-quest whose main quest is not
// a candidate is not shown. The rows keep a pointer to the vector, which must therefore outlive
// them.
void QuestListWnd::Fill(const std::vector<QuestEntry>& entries, const QuestListRules& rules) {
  RemoveAll();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const QuestEntry& main = entries[i];
    // An id of -1 ends the main quests. It also keeps -1 from being used as a parent id below,
    // where it would match every main quest.
    if (main.dialogStringId == -1) break;
    if (main.parentId != -1 || !IsCandidate(main, rules)) continue;
    AddRow(entries, i, nullptr, rules);
    for (std::size_t j = 0; j < entries.size(); ++j) {
      const QuestEntry& sub = entries[j];
      if (sub.parentId == main.dialogStringId && IsCandidate(sub, rules)) AddRow(entries, j, &main, rules);
    }
  }
  Layout();
  if (GetCount() > 0) SelectItem(GetCount() - 1);
}

void QuestListWnd::AddRow(const std::vector<QuestEntry>& entries, std::size_t index, const QuestEntry* main,
                          const QuestListRules& rules) {
  const QuestEntry& entry = entries[index];
  const float border = RowBorder();
  const float indent = main ? kSubIndent : 0.0f;
  const float width = GetItemWidth() - indent;
  const float check = rules.log ? kCheckSize : 0.0f;
  float height = 0.0f;
  if (border >= 0.0f) {
    // The title is measured 4 narrower than Draw lays it out: a log row 400 wide with border 3
    // measures at 320 and draws at 324. A title 45 high gives a row of 45 + 2 * (5 + 3) = 61; one
    // up to 30 high gives 36.
    const float title = TextHeight(entry.text, kTitleFont, width - kButtonSize - 2.0f * kMargin - 2.0f * border - check - 4.0f);
    height = title <= kButtonSize ? 2.0f * border + kButtonSize : title + 2.0f * (kMargin + border);
  }
  const QuestRef ref{&entries, index, entry.dialogStringId, entry.questId, entry.townId};
  auto* row = new QuestItemWnd(ref, rules.log);
  row->Create(entry.text, kRowStyle, RectAt(indent, 0.0f, width, height), 0);
  row->m_captionColor = CStrW(entry.mainquest != 0 ? QuestItemWnd::kOfferedColour : QuestItemWnd::kPlainColour);
  row->m_status = entry.status;

  auto* button = new PlusButtonWnd();
  const float b = std::max(border, 0.0f);
  button->Create(CStrW(), WND_DEFAULT_STYLE, RectAt(indent + b, b, kButtonSize, kButtonSize), 0);
  // With no description there is nothing to expand, so the button is disabled.
  if (entry.detailText.empty()) button->m_style |= WND_DISABLED;
  row->m_button = button;

  const float textX = main ? kSubTextX : kTextX;
  auto* text = new QuestTextWnd();
  // The text sits directly under the row with height 0, so a new item takes up no room for it
  // until ExpandSelected gives it a height.
  text->Create(entry.detailText, kTextStyle, RectAt(textX, height, GetItemWidth() - textX, 0.0f), 0);
  text->m_paneName = CStr("wnd3");
  text->m_wrap = kWrap;
  text->SetFontChecked(1);

  Wnd* picture = MakePicture(entry, main, indent, height, rules);

  ListItem item;
  item.windows[SLOT_ROW] = row;
  item.windows[SLOT_TEXT] = text;
  item.windows[SLOT_PICTURE] = picture;
  item.windows[SLOT_BUTTON] = button;
  AppendItem(item);
  Layout();
  // The index is the item's place at the end of the list. DrawBackground compares it with the
  // selection, so inserting or removing single items would require renumbering.
  row->m_index = GetCount() - 1;
  for (Wnd* window : {static_cast<Wnd*>(button), static_cast<Wnd*>(row), picture, static_cast<Wnd*>(text)}) {
    // The picture is the one window here that may be null.
    if (window) AddChild(window);
  }
}

Wnd* QuestListWnd::MakePicture(const QuestEntry& entry, const QuestEntry* main, float x, float y,
                               const QuestListRules& rules) {
  const CRect rect = RectAt(x, y, kPictureSize, 0.0f);
  // In the log an entry without an image file gets no picture window, and the picture has no
  // background.
  if (rules.log) {
    if (entry.image.empty()) return nullptr;
    auto* picture = new QuestPictureWnd(rend::INVALID_HANDLE);
    picture->Create(rect, entry.image);
    return picture;
  }
  // A sub-quest without a model of its own borrows its main quest's icon. An image file still
  // takes precedence over the icon below.
  const CStr& model = main && entry.modelName.empty() ? main->modelName : entry.modelName;
  const rend::TexHandle icon = rules.icons && !model.empty() ? rules.icons->GetTexture(model, 0) : rend::INVALID_HANDLE;
  if (entry.image.empty() && icon < 0) return nullptr;
  GfxServer* server = GetGfxServer();
  const SkinPane* pane = server ? server->FindPane(CStr("SmallBg")) : nullptr;
  const SkinBackground* background = pane ? pane->BackgroundFor(0) : nullptr;
  auto* picture = new QuestPictureWnd(background ? background->texture : rend::INVALID_HANDLE);
  if (!entry.image.empty()) {
    picture->Create(rect, entry.image);
  } else {
    picture->CreateWithImage(rect, icon);
  }
  return picture;
}

bool QuestListWnd::MeasureItem(int32_t index, CRect& rect) {
  const ListItem& item = GetItem(index);
  const Wnd* row = item.windows[SLOT_ROW];
  const Wnd* text = item.windows[SLOT_TEXT];
  const Wnd* picture = item.windows[SLOT_PICTURE];
  if (!row || !text) return false;
  // Text and picture stand side by side, so the taller one counts. A row of 36 takes 36 + 0 + 20 =
  // 56 when collapsed, and 36 + 75 + 20 = 131 when expanded with a picture and a text 40 high.
  const float below = std::max(text->m_rect.h, picture ? picture->m_rect.h : 0.0f);
  rect = RectAt(0.0f, 0.0f, std::max(row->m_rect.w, text->m_rect.w), row->m_rect.h + below + kItemGap);
  return true;
}

bool QuestListWnd::PlaceItem(int32_t index, const CVector2& offset, const DrawContext&) {
  ListItem& item = GetItem(index);
  Wnd* row = item.windows[SLOT_ROW];
  if (!row) return false;
  // The windows move by the same distance, which keeps their places relative to the row. With the
  // row at 0 and the text at 36, an offset of 56 puts them at 56 and 92.
  const float shift = offset.y - row->m_rect.y;
  for (Wnd* window : item.windows) {
    if (window) window->m_rect.y += shift;
  }
  return true;
}

void QuestListWnd::ExpandSelected() {
  if (GetSelected() < 0 || GetSelected() >= GetCount()) return;
  ListItem& item = GetItem(GetSelected());
  Wnd* text = item.windows[SLOT_TEXT];
  Wnd* picture = item.windows[SLOT_PICTURE];
  if (!text) return;
  CRect textRect = text->m_rect;
  float pictureHeight = 0.0f;
  // The text's visible flag is the expanded state; the plus button's m_toggle is not consulted.
  if (!text->HasStyle(WND_VISIBLE)) {
    textRect.h = 2.0f * kMargin + TextHeight(text->GetCaption(), text->m_font, textRect.w - (kMargin + kButtonSize) - 4.0f);
    pictureHeight = kPictureSize;
    text->m_style |= WND_VISIBLE;
  } else {
    textRect.h = 0.0f;
    text->m_style &= ~static_cast<uint32_t>(WND_VISIBLE);
  }
  text->SetRect(textRect);
  if (picture) {
    CRect pictureRect = picture->m_rect;
    pictureRect.h = pictureHeight;
    picture->SetRect(pictureRect);
    // The picture takes over the text's whole style, so the two show and hide together.
    picture->m_style = text->m_style;
  }
}

int QuestListWnd::OnCommand(Wnd* sender, int32_t id, int32_t param) {
  ClearMeasured(0);
  return PassCommandToParent(sender, id, param);
}
