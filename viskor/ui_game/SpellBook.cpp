/*
 * Runs the dialog in which spells are learnt, cast and put into quick places. The constructor
 * swaps placeholders for slots, the first OnInitModal builds the catalogue, and only after that
 * does OnMagicInfo take packets, fill the page and mark what is learnt. Learning, quick-place and
 * school changes leave as commands through Send; the slots follow when later packets or labels
 * come in. Casting records the aimed spell and closes the book if it is open. Drags run through
 * static members of SpellSlotWnd, which must not outlive the slots they point to.
 */
#include "viskor/ui_game/SpellBook.h"

#include <algorithm>
#include <string>

#include "Server/gameserver/GMagicModelProperties.h"
#include "core/Log.h"
#include "engine/ui/DialogFile.h"
#include "engine/ui/ImageWnd.h"
#include "engine/ui/WndStation.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/ClientMirrors.h"
#include "viskor/client/EventSound.h"
#include "viskor/ui_game/DescriptionFile.h"
#include "viskor/ui_game/SpellClient.h"
#include "viskor/ui_game/SpellSlotWnd.h"
#include "viskor/ui_game/SpellTable.h"

namespace {

constexpr const char* kTabs[SpellBook::kSchools] = {"chaos", "nature", "energy"};
// The most spells read from one packet; an entry of -1 ends its list earlier.
constexpr int32_t kPacketSpells = 15;
constexpr int32_t kLowMana = 2;
constexpr int32_t kOpenPaneFlags = 7;
constexpr int32_t kClosedPaneFlags = 6;
constexpr int32_t kClosedLook = 3;
constexpr int32_t kMessageOk = 1;
constexpr int32_t kMessageYesNo = 2;

// Scan codes of the book's keys (the toolkit's key codes are other numbers).
enum BookKey : uint8_t {
  SCAN_ESC = 1,
  SCAN_FIRST_SCHOOL = 2,
  SCAN_LAST_SCHOOL = 4,
  SCAN_TAB = 15,
  SCAN_E = 18,
  SCAN_C = 46,
  SCAN_B = 48,
  SCAN_SPACE = 57,
};

CStr Numbered(const char* name, int32_t number) { return CStr(name) + CStr((std::to_string(number)).c_str()); }

void SetFrameLook(Wnd* frame, int32_t look, int32_t paneFlags) {
  if (!frame) return;
  frame->m_color = look;
  frame->m_paneFlags = paneFlags;
}

// The end is exclusive: with first 0 and count 3, the value 2 is in range and 3 is not.
bool InRange(int32_t value, int32_t first, int32_t count) { return value >= first && value < first + count; }

// The first "%" of the text becomes the highlighted value.
CStrW PutValue(const CStrW& text, const CStrW& value) {
  const std::u16string plain(text.c_str());
  const std::size_t at = plain.find(u'%');
  // A text without the mark is returned unchanged, and a second mark stays as it is.
  if (at == std::u16string::npos) return text;
  const std::u16string result = plain.substr(0, at) + Highlighted(value).c_str() + plain.substr(at + 1);
  return CStrW(result.c_str());
}

}  // namespace

SpellBook::SpellBook(const CStr& dialogFile, SpellClient& client) : m_client(client) {
  if (!LoadExistingDialog(this, dialogFile)) return;
  // The drag source is static, so one left from elsewhere must not be taken for a slot of this
  // book.
  SpellSlotWnd::s_DragSource = nullptr;
  for (const char* tab : kTabs) {
    if (Wnd* child = FindChildByName(CStr(tab))) child->m_color = static_cast<int32_t>(kDimTint);
  }
  MakeSlots();
  SetSchool(0);
}

// Clears the static drag source, which could otherwise still point to a slot that goes away with
// this book.
SpellBook::~SpellBook() {
  m_Selected = nullptr;
  m_PendingLearn = nullptr;
  DropDrag();
}

void SpellBook::MakeSlots() {
  for (int32_t row = 0; row < kRows; ++row) {
    for (int32_t place = 0; place < kPlaces[row]; ++place) {
      // The name joins row and place, both counted from 1: row 0, place 0 is "spellbuy11" and row
      // 2, place 3 is "spellbuy34". The names stay distinct for up to ten places in a row. A
      // missing placeholder adds no slot, so a row may hold fewer than kPlaces says.
      const CStr name = Numbered("spellbuy", (row + 1) * 10 + place + 1);
      if (SpellSlotWnd* slot = ReplacePlaceholder(name, SpellSlotWnd::MODE_BOOK, kSkills[row], -1)) {
        m_Page[static_cast<std::size_t>(row)].push_back(slot);
      }
    }
  }
  for (int32_t place = 0; place < kQuickPlaces; ++place) {
    const CStr name = Numbered("quickspell", place + 1);
    if (SpellSlotWnd* slot = ReplacePlaceholder(name, SpellSlotWnd::MODE_QUICK, kSkills[place], place)) {
      m_QuickSlots.push_back(slot);
    }
  }
}

// Puts a slot where the placeholder was, with its rectangle, id and pane. These are read before
// the placeholder is taken out of the children and deleted. A null result means the dialog has no
// window of that name.
SpellSlotWnd* SpellBook::ReplacePlaceholder(const CStr& name, int32_t mode, int32_t requirement, int32_t index) {
  Wnd* holder = FindChildByName(name);
  if (!holder) return nullptr;
  auto* slot = new SpellSlotWnd(holder->GetRect(), holder->m_id, mode, requirement, index, m_client);
  slot->m_paneName = holder->m_paneName;
  slot->m_paneFlags = holder->m_paneFlags;
  RemoveChild(holder);
  delete holder;
  AddChild(slot);
  LinkChildFirst(slot);
  return slot;
}

// ---- The catalogue and the page ----

void SpellBook::BuildCatalogue() {
  const int32_t count = spell_table::ModelCount();
  for (int32_t model = 0; model < count; ++model) {
    const CStr cls = spell_table::ModelClass(model);
    if (cls != CStr("GFlyMagic") && cls != CStr("GSelectMagic")) continue;
    const GMagicModelProperties* magic = spell_table::Magic(model);
    // School and level together form the index below, so a value out of range would land in
    // another school's list or outside the array.
    if (!magic || !InRange(magic->MagicSchool, 0, kSchools) || !InRange(magic->Level, 0, kRows)) continue;
    m_Catalogue[static_cast<std::size_t>(magic->MagicSchool * kRows + magic->Level)].push_back(model);
  }
  for (int32_t school = 0; school < kSchools; ++school) {
    for (int32_t level = 0; level < kRows; ++level) {
      // Short lists are filled up with -1 for empty places. A longer list keeps its extra spells,
      // which then have no slot on the page.
      std::vector<int32_t>& list = m_Catalogue[static_cast<std::size_t>(school * kRows + level)];
      while (static_cast<int32_t>(list.size()) < kPlaces[level]) list.push_back(-1);
    }
  }
}

const std::vector<int32_t>& SpellBook::Catalogue(int32_t school, int32_t level) const {
  // The empty list is static because the function returns a reference that must stay valid after
  // the call.
  static const std::vector<int32_t> kNone;
  if (!InRange(school, 0, kSchools) || !InRange(level, 0, kRows)) return kNone;
  return m_Catalogue[static_cast<std::size_t>(school * kRows + level)];
}

int32_t SpellBook::CatalogueAt(int32_t level, std::size_t place) const {
  const std::vector<int32_t>& list = Catalogue(m_School, level);
  return place < list.size() ? list[place] : -1;
}

void SpellBook::SetSchool(int32_t school) {
  // A repeated report of the same school ends here, so it does not clear the selection or break
  // off a drag.
  if (school == m_School) return;
  m_School = school;
  for (int32_t tab = 0; tab < kSchools; ++tab) {
    if (Wnd* child = FindChildByName(CStr(kTabs[tab]))) child->m_color = tab == school ? 0 : static_cast<int32_t>(kDimTint);
  }
  // The pane variants run opposite to the schools: 0 gives 2, 1 stays 1 and 2 gives 0.
  const int32_t variant = school == 0 ? 2 : school == 2 ? 0 : school;
  for (const char* name : {"picture", "Bg"}) {
    if (Wnd* child = FindChildByName(CStr(name))) child->m_paneVariant = variant;
  }
  if (Wnd* description = FindChildByName(CStr("description"))) description->SetCaption(CStrW());
  if (Wnd* picture = FindChildByName(CStr("DizPicture"))) picture->m_style &= ~static_cast<uint32_t>(WND_VISIBLE);
  // The slots are reused for the new school's spells, so a kept selection would point to a slot
  // with a different spell.
  m_Selected = nullptr;
  DropDrag();
}

// Checks the whole packet before anything is changed, so a rejected one leaves the page as it was.
// The level check matters because MarkLearnt uses the level as a row index. A named model without
// magic properties passes here and is skipped there.
bool SpellBook::Accepts(const CMagicInfoPacket& packet) const {
  if (packet.School >= kSchools) return false;
  for (int32_t i = 0; i < kPacketSpells && packet.Spells[i] != -1; ++i) {
    const int32_t spell = packet.Spells[i];
    if (spell_table::ModelName(spell).empty()) return false;
    const GMagicModelProperties* magic = spell_table::Magic(spell);
    if (magic && !InRange(magic->Level, 0, kRows)) return false;
  }
  return true;
}

void SpellBook::OnMagicInfo(const CMagicInfoPacket& packet) {
  // Before the first opening the catalogue is empty and there is nothing to fill the page from.
  if (!m_Initialised) return;
  if (!Accepts(packet)) {
    // A host may send many: the first, the second, the fourth ... get a line.
    ++m_Rejected;
    // A power of two shares no bit with the number below it: 4 & 3 is 0 and is logged, 6 & 5 is 4
    // and is not.
    if ((m_Rejected & (m_Rejected - 1)) == 0) {
      VOK_LOGF(LOG_INFO, "Warning: spell book: magic-info packet with school %d dropped (%u so far)", packet.School, m_Rejected);
    }
    return;
  }
  // The school comes first because the steps below read m_School to choose the spells.
  SetSchool(packet.School);
  if (m_Cheated) {
    ShowAllLearnt();
    return;
  }
  // This order matters: RefreshStates overwrites the state of the whole page, learnt marks
  // included, and MarkLearnt then sets them from the packet.
  RefreshStates();
  MarkLearnt(packet);
}

void SpellBook::RefreshStates() {
  const int32_t rank = InRange(m_School, 0, kSchools) ? g_playerState.schoolRanks[m_School] : 0;
  for (int32_t level = 0; level < kRows; ++level) {
    const std::vector<SpellSlotWnd*>& row = m_Page[static_cast<std::size_t>(level)];
    for (std::size_t place = 0; place < row.size(); ++place) {
      // The rank counts the open levels: with rank 2, levels 0 and 1 are learnable and the higher
      // ones are not.
      row[place]->SetSpell(CatalogueAt(level, place), level < rank ? SpellSlotWnd::kLearnable : SpellSlotWnd::kNoSpell);
    }
  }
}

void SpellBook::ShowAllLearnt() {
  for (int32_t level = 0; level < kRows; ++level) {
    const std::vector<SpellSlotWnd*>& row = m_Page[static_cast<std::size_t>(level)];
    for (std::size_t place = 0; place < row.size(); ++place) row[place]->SetSpell(CatalogueAt(level, place), SpellSlotWnd::kLearnt);
  }
}

void SpellBook::MarkLearnt(const CMagicInfoPacket& packet) {
  for (int32_t i = 0; i < kPacketSpells && packet.Spells[i] != -1; ++i) {
    const int32_t spell = packet.Spells[i];
    const GMagicModelProperties* magic = spell_table::Magic(spell);
    if (!magic) continue;
    const std::vector<int32_t>& list = Catalogue(packet.School, magic->Level);
    const std::vector<SpellSlotWnd*>& row = m_Page[static_cast<std::size_t>(magic->Level)];
    // The catalogue list and the row may differ in length, so the search stops at the shorter one.
    for (std::size_t place = 0; place < list.size() && place < row.size(); ++place) {
      if (list[place] == spell) row[place]->SetSpell(spell, SpellSlotWnd::kLearnt);
    }
  }
  PlacePendingLearn();
}

// Finishes what Learn began: once the awaited slot is marked learnt, its spell is requested for
// the first empty open quick place. Until then the slot stays pending for the next packet. If no
// place is empty, the wish is dropped and the spell stays in the book.
void SpellBook::PlacePendingLearn() {
  if (!m_PendingLearn || m_PendingLearn->m_State != SpellSlotWnd::kLearnt) return;
  const int32_t places = std::min<int32_t>(g_playerState.quickSpellSlots, static_cast<int32_t>(m_QuickSlots.size()));
  for (int32_t place = 0; place < places; ++place) {
    if (m_QuickSlots[static_cast<std::size_t>(place)]->m_Model != -1) continue;
    QuickSet(m_PendingLearn->m_Model, place);
    break;
  }
  m_PendingLearn = nullptr;
}

// ---- Quick places ----

void SpellBook::UpdateQuickSlots() {
  const int32_t count = g_playerState.quickSpellSlots;
  // -1 means no count was seen yet. Taking over the current one keeps the first call from looking
  // like a change, which would set the tooltips of empty places.
  if (m_SeenQuickPlaces == -1) m_SeenQuickPlaces = count;
  for (std::size_t place = 0; place < m_QuickSlots.size(); ++place) {
    SpellSlotWnd* slot = m_QuickSlots[place];
    const auto index = static_cast<int32_t>(place);
    const MagicLabelInfo* label = m_client.QuickSpellLabel(index);
    const int32_t model = label ? label->modelNum : -1;
    Wnd* frame = FindChildByName(Numbered("QuickSlot", index + 1));
    if (index < count) {
      SetFrameLook(frame, 0, kOpenPaneFlags);
      if (model == -1) {
        slot->m_style |= WND_NODRAW;
        if (count != m_SeenQuickPlaces) slot->SetTooltip(UiString("FillQS"));
      } else {
        slot->m_style &= ~static_cast<uint32_t>(WND_NODRAW);
      }
    } else {
      SetFrameLook(frame, kClosedLook, kClosedPaneFlags);
      slot->m_style |= WND_NODRAW;
    }
    slot->SetSpell(model, model == -1 ? SpellSlotWnd::kNoSpell : SpellSlotWnd::kLearnt);
  }
  // Stored after the loop, which compares against the earlier count.
  m_SeenQuickPlaces = count;
}

void SpellBook::ResetQuickSlots() {
  for (SpellSlotWnd* slot : m_QuickSlots) {
    slot->m_style |= WND_NODRAW;
    slot->SetSpell(-1, SpellSlotWnd::kNoSpell);
    slot->SetTooltip(slot->ClosedPlaceText());
  }
}

void SpellBook::Reset() {
  // The remembered spell is forgotten, and the learnt marks are gone until the next magic-info
  // packet sets them again.
  m_CastSpell = -1;
  RefreshStates();
  ResetQuickSlots();
}

// Asks for a spell in a quick place. A place that is not open, or a spell already shown in one of
// the places, is ignored without a message. The slot itself is not touched; UpdateQuickSlots fills
// it when the label appears.
void SpellBook::QuickSet(int32_t model, int32_t place) {
  if (place < 0 || place >= g_playerState.quickSpellSlots) return;
  const bool shown = std::any_of(m_QuickSlots.begin(), m_QuickSlots.end(), [model](const SpellSlotWnd* s) { return s->m_Model == model; });
  if (!shown) Send(CNT_CMD_QUICKSET, model, place);
}

// ---- Selecting and learning ----

bool SpellBook::LoadDescriptions(const CStr& file) {
  std::unordered_map<std::string, int32_t> models;
  const int32_t count = spell_table::ModelCount();
  // emplace keeps the first model when two share a name, so a description goes to the lower model
  // number.
  for (int32_t model = 0; model < count; ++model) models.emplace(spell_table::ModelName(model).c_str(), model);
  m_Descriptions.clear();
  return ReadDescriptionItems(file, "magic_description", [&](const CStr& id, const CStrW& text) {
    const auto model = models.find(id.c_str());
    if (model != models.end()) m_Descriptions[model->second] = text;
  });
}

void SpellBook::Select(SpellSlotWnd* slot) {
  const auto text = m_Descriptions.find(slot->m_Model);
  if (Wnd* description = FindChildByName(CStr("description"))) {
    description->SetCaption(text == m_Descriptions.end() ? CStrW() : text->second);
  }
  if (auto* picture = dynamic_cast<ImageWnd*>(FindChildByName(CStr("DizPicture")))) {
    picture->SetImage(m_client.Icon(spell_table::ModelName(slot->m_Model)));
    picture->m_style |= WND_VISIBLE;
  }
  // The slot is kept as a plain pointer, not its spell, so later checks see the slot's current
  // model and state.
  m_Selected = slot;
}

void SpellBook::Learn() {
  // CanLearn stands last because it reads m_Selected without a null check and shows a message when
  // it fails.
  if (!m_Selected || m_Selected->m_Model == -1 || m_Selected->m_State != SpellSlotWnd::kLearnable || !CanLearn()) return;
  const GMagicModelProperties* magic = spell_table::Magic(m_Selected->m_Model);
  const int32_t cost = magic ? spell_table::LearnCost(magic->Level) : -1;
  if (cost < 0) return;
  const CStrW text = PutValue(UiString("LearnSpell"), CStrW(cost));
  if (m_client.MessageBox(CStrW(), text, kMessageYesNo) != 1) return;
  // Nothing is marked as learnt here. The slot is remembered, and the packet that reports the
  // spell completes the step through PlacePendingLearn.
  Send(CNT_CMD_LEARNSPELL, m_Selected->m_Model);
  m_PendingLearn = m_Selected;
}

bool SpellBook::CanLearn() {
  const GMagicModelProperties* magic = spell_table::Magic(m_Selected->m_Model);
  if (magic && RequiredSpellsLearnt(magic->RequiredMagicNums, magic->Level)) return true;
  CStrW text = UiString("RequiredSpells");
  if (magic) {
    // Lists the required spells in full, whether or not some of them are learnt already.
    for (int32_t required : magic->RequiredMagicNums) text += CStrW(u"@fffed11b|") + spell_table::DisplayName(required);
  }
  m_client.MessageBox(CStrW(), text, kMessageOk);
  return false;
}

// Counts the learnt slots that match a required spell and compares the total with the list's
// length. Only rows below the spell's level on the current page are searched, so a requirement
// from the same level counts as missing. An empty list gives 0 == 0 and passes.
bool SpellBook::RequiredSpellsLearnt(const std::vector<int32_t>& required, int32_t level) const {
  std::size_t found = 0;
  for (int32_t row = 0; row < std::min(level, kRows); ++row) {
    for (const SpellSlotWnd* slot : m_Page[static_cast<std::size_t>(row)]) {
      if (slot->m_State != SpellSlotWnd::kLearnt) continue;
      found += static_cast<std::size_t>(std::count(required.begin(), required.end(), slot->m_Model));
    }
  }
  return found == required.size();
}

// ---- Casting ----

void SpellBook::Aim(int32_t model, int32_t source) {
  m_SpellId = model;
  m_SpellType = source;
  CommandState = CS_SPELL;
  m_client.PlayEventSound(ES_SELECT_QUICKSPELL);
}

void SpellBook::CastFromBook(SpellSlotWnd* slot) {
  if (slot->m_Model == -1 || slot->m_ManaCost == -1) {
    // This must come before the next line, which may reset m_CastSpell and with it the value
    // compared here.
    if (m_SpellId == m_CastSpell) m_SpellId = -1;
    if (slot->m_Model == m_CastSpell) m_CastSpell = -1;
    DropDrag();
    return;
  }
  // Too little mana leaves the book open and the earlier aim unchanged.
  if (slot->m_ManaCost > g_playerState.mana) {
    m_client.PlayPlayerSound(kLowMana);
    DropDrag();
    return;
  }
  Aim(slot->m_Model, kSourceBook);
  // Remembered so that CastSelected can aim the same spell again without the slot.
  m_CastSpell = slot->m_Model;
  CloseModal(0);
}

void SpellBook::CastQuick(SpellSlotWnd* slot) {
  const MagicLabelInfo* label = m_client.QuickSpellLabel(slot->m_Index);
  // A quick spell depends on its charge, not on mana: at 99 the click does nothing, at 100 it
  // aims. The label may be missing, so it is tested first.
  const bool ready = slot->m_Model != -1 && label && label->charge >= 100;
  DropDrag();
  if (!ready) return;
  Aim(slot->m_Model, kSourceQuick);
  CloseModal(0);
}

// Aims the last spell cast from the book again. The result is 0 when there is no usable spell and
// 1 when the call was handled, which includes the low-mana sound.
int SpellBook::CastSelected() {
  if (m_CastSpell == -1) return 0;
  const GMagicModelProperties* magic = spell_table::Magic(m_CastSpell);
  if (!magic || magic->ManaCost == -1) {
    if (m_SpellId == m_CastSpell) m_SpellId = -1;
    m_CastSpell = -1;
    return 0;
  }
  if (magic->ManaCost > g_playerState.mana) {
    m_client.PlayPlayerSound(kLowMana);
    return 1;
  }
  Aim(m_CastSpell, kSourceBook);
  const WndStation* station = GetWndStation();
  // The book need not be open for this call, so it is closed only when it is the modal window.
  if (station && station->IsModal(this)) CloseModal(0);
  return 1;
}

// ---- Dragging ----

void SpellBook::DropOnQuickPlace(int32_t place) {
  if (const SpellSlotWnd* source = SpellSlotWnd::s_DragSource) {
    // The source's mode decides the request: a book slot puts its spell into the place, while a
    // quick slot sends its own index and the target place.
    if (source->m_Mode == SpellSlotWnd::MODE_BOOK) {
      QuickSet(source->m_Model, place);
    } else {
      Send(CNT_CMD_QUICKCHANGE, source->m_Index, place);
    }
  }
  DropDrag();
  if (place >= static_cast<int32_t>(m_QuickSlots.size())) return;
  // The spell in this place may be about to change, so aiming with that same spell is called off.
  if (m_SpellId == m_QuickSlots[static_cast<std::size_t>(place)]->m_Model && CommandState == CS_SPELL) {
    CommandState = CS_NONE;
    m_CursorKind = 0;
  }
}

int SpellBook::OnLButton(int pressed, const CVector2& point) {
  if (!pressed) {
    RemoveDragImage();
    const SpellSlotWnd* source = SpellSlotWnd::s_DragSource;
    // The point is relative to the book's corner, so a book 800 wide covers x from 0 up to, but
    // not including, 800.
    const bool outside = point.x < 0.0f || point.y < 0.0f || point.x >= m_rect.w || point.y >= m_rect.h;
    // A quick spell released outside the book is removed from its place; a book spell released
    // there has no effect.
    if (source && source->m_Mode == SpellSlotWnd::MODE_QUICK && outside) Send(CNT_CMD_QUICKDELETE, source->m_Index);
    // After a drop on a slot the source is kept, since DropOnQuickPlace still has to read it and
    // then clears it through DropDrag.
    if (!SpellSlotWnd::s_Dropped) SpellSlotWnd::s_DragSource = nullptr;
    return 1;
  }
  const Wnd* picture = FindChildByName(CStr("DizPicture"));
  const bool onPicture = picture && picture->HasStyle(WND_VISIBLE) && picture->GetRect().Contains(point);
  // The description picture can be dragged in place of the selected slot, provided that its spell
  // is learnt.
  if (onPicture && m_Selected && m_Selected->m_Model != -1 && m_Selected->m_State == SpellSlotWnd::kLearnt) {
    SpellSlotWnd::s_DragSource = m_Selected;
  }
  if (SpellSlotWnd::s_DragSource) StartDrag(point, onPicture);
  return 1;
}

void SpellBook::StartDrag(const CVector2& point, bool onPicture) {
  RemoveDragImage();
  const SpellSlotWnd* source = SpellSlotWnd::s_DragSource;
  CRect rect = source->GetRect();
  if (onPicture) {
    // The slot's rectangle lies elsewhere when the drag begins on the picture, so the image is
    // centred on the pointer: 40 wide at x 100, it starts at 80 with a grab offset of 20.
    rect.x = point.x - rect.w / 2.0f;
    rect.y = point.y - rect.h / 2.0f;
  }
  auto* image = new ImageWnd();
  // Without an image the drag still goes on, because the source stays set.
  if (!image->CreateWithImage(rect, source->m_Texture)) {
    delete image;
    return;
  }
  image->m_style |= WND_TRANSPARENT;
  m_GrabOffset = CVector2(point.x - rect.x, point.y - rect.y);
  AddChild(image);
  LinkChildFirst(image);
  m_DragImage = image;
}

int SpellBook::OnMouseMove(const CVector2& point, const CVector2& motion) {
  const int handled = ModalWnd::OnMouseMove(point, motion);
  if (handled == 0) return 0;
  if (SpellSlotWnd::s_DragSource && m_DragImage) {
    // Subtracting the grab offset keeps the pointer over the spot where the image was picked up.
    m_DragImage->m_rect.x = point.x - m_GrabOffset.x;
    m_DragImage->m_rect.y = point.y - m_GrabOffset.y;
  }
  return handled;
}

void SpellBook::RemoveDragImage() {
  if (!m_DragImage) return;
  ImageWnd* image = m_DragImage;
  // The member is cleared before the window is removed and deleted, so it does not hold a dangling
  // pointer meanwhile.
  m_DragImage = nullptr;
  RemoveChild(image);
  delete image;
}

// Ends a drag from whatever state it is in, also when none is running, so callers need not check
// first.
void SpellBook::DropDrag() {
  SpellSlotWnd::s_DragSource = nullptr;
  SpellSlotWnd::s_Dropped = false;
  RemoveDragImage();
}

// ---- Window operations ----

int SpellBook::OnInitModal() {
  // The dialog can be opened again, but the catalogue must be built once.
  if (m_Initialised) return 1;
  BuildCatalogue();
  m_Initialised = true;
  return 1;
}

int SpellBook::OnCloseModal() {
  DropDrag();
  return 1;
}

uint32_t SpellBook::Draw(const DrawContext& ctx) {
  if (Wnd* experience = FindChildByName(CStr("XpValue"))) experience->SetCaption(CStrW(g_playerState.experience));
  if (Wnd* learn = FindChildByName(CStr("learn"))) {
    // Any state below learnt enables the button, including spells not yet open; Learn itself
    // insists on kLearnable.
    const bool learnable = m_Selected && m_Selected->m_State < SpellSlotWnd::kLearnt;
    learn->m_style = learnable ? learn->m_style & ~static_cast<uint32_t>(WND_DISABLED) : learn->m_style | WND_DISABLED;
  }
  return ModalWnd::Draw(ctx);
}

int SpellBook::OnKey(uint16_t code, uint8_t scanCode, bool pressed) {
  if (pressed) {
    switch (scanCode) {
      case SCAN_ESC:
      case SCAN_B: CloseModal(0); return 1;
      // The page does not change yet: the request goes out, and SetSchool runs when a magic-info
      // packet answers. With three schools, school 2 wraps round to 0.
      case SCAN_TAB: Send(CNT_CMD_CHANGESCHOOL, (m_School + 1) % kSchools); return 1;
      // Cases that break, unlike those that return, hand the key on to ModalWnd as well.
      case SCAN_E: CastSelected(); break;
      case SCAN_C: CloseModal(CMD_PLAYER_WINDOW); break;
      case SCAN_SPACE: m_client.TogglePause(); break;
      default:
        if (scanCode >= SCAN_FIRST_SCHOOL && scanCode <= SCAN_LAST_SCHOOL) {
          // Scan codes 2 to 4 become schools 0 to 2, so code 3 asks for school 1.
          Send(CNT_CMD_CHANGESCHOOL, scanCode - SCAN_FIRST_SCHOOL);
          return 1;
        }
        break;
    }
  }
  return ModalWnd::OnKey(code, scanCode, pressed);
}

SpellSlotWnd* SpellBook::SlotOf(Wnd* sender) const {
  // A sender that is null, no direct child or no slot gives null, which the command handlers test
  // for.
  return sender && IsDirectChild(sender) ? dynamic_cast<SpellSlotWnd*>(sender) : nullptr;
}

int SpellBook::OnCommand(Wnd* sender, int32_t id, int32_t param) {
  SpellSlotWnd* slot = SlotOf(sender);
  // The ranges stand for one command per slot. Selecting and casting cover the same number of book
  // slots, CMD_LEARN - CMD_SELECT, so CMD_LEARN must directly follow the select commands.
  if (InRange(param, CMD_SELECT, CMD_LEARN - CMD_SELECT)) {
    if (slot && slot->HoldsSpell()) Select(slot);
    return 1;
  }
  if (InRange(param, CMD_QUICK_CAST, kQuickPlaces)) {
    if (slot) CastQuick(slot);
    return 1;
  }
  if (InRange(param, CMD_QUICK_DROP, kQuickPlaces)) {
    // The place comes from the command number, and the dragged spell from the static drag source,
    // so the sending slot is not needed.
    DropOnQuickPlace(param - CMD_QUICK_DROP);
    return 1;
  }
  if (InRange(param, CMD_BOOK_CAST, CMD_LEARN - CMD_SELECT)) {
    if (slot) CastFromBook(slot);
    return 1;
  }
  switch (param) {
    case CMD_LEARN: Learn(); return 1;
    // The school numbers follow the order of kTabs: chaos 0, nature 1, energy 2.
    case CMD_SCHOOL_ENERGY: Send(CNT_CMD_CHANGESCHOOL, 2); return 1;
    case CMD_SCHOOL_CHAOS: Send(CNT_CMD_CHANGESCHOOL, 0); return 1;
    case CMD_SCHOOL_NATURE: Send(CNT_CMD_CHANGESCHOOL, 1); return 1;
    case CMD_CLOSE: CloseModal(0); return 1;
    case CMD_PLAYER_WINDOW: CloseModal(CMD_PLAYER_WINDOW); return 1;
    case CMD_HELP: m_client.MessageBox(CStrW(), UiString("SpellBook"), kMessageOk); return 1;
    default: return ModalWnd::OnCommand(sender, id, param);
  }
}

void SpellBook::Send(uint8_t command, int32_t first, int32_t second) {
  CClientPacket packet;
  packet.hdr.ObjID = -1;
  packet.hdr.Command = command;
  packet.Param1 = first;
  packet.Param2 = second;
  m_client.PostCommand(packet);
}
