/*
 * Fills a town dialog from the client's mirrored town record, builds the hire rows from the
 * server's models, and turns commands from rows and the description box into packets. SetTown must
 * come before OnInitModal, which fills both lists and the fixed parts; from then on Draw calls
 * Refresh before each drawing. Buy, Details and TakeQuest run nested modal loops during which
 * lists can be rebuilt, so they copy what they need from the sender first. The rows, m_offers and
 * the description box belong together, and ClearUnitsList drops them as one.
 */
#include "viskor/ui_game/TownWnd.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Server/gameserver/GModelTable.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameServer.h"
#include "Server/units/GTroopModelProperties.h"
#include "Server/units/GUnitModelProperties.h"
#include "core/Log.h"
#include "engine/ui/DialogFile.h"
#include "engine/ui/ImageWnd.h"
#include "engine/ui/MessageBoxDlg.h"
#include "engine/ui/WndStation.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/ui_game/IconTable.h"
#include "viskor/ui_game/ListPlaceholder.h"
#include "viskor/ui_game/QuestListWnd.h"
#include "viskor/ui_game/TownMsgBox.h"

namespace {

// One known kind of town: type is matched against the kind given to SetTown. The position in the
// table also indexes m_levelIcons, which the constructor loads in the same order.
struct TownKind {
  int32_t type;
  const char* key;
  const char* levelIcon;
};
constexpr TownKind kKindTable[TownWnd::kKinds] = {
    {4, "humanTown", "data\\if\\ico\\town\\ManLevel.tga"},
    {2, "orcTown", "data\\if\\ico\\town\\OrcLevel.tga"},
    {8, "elfTown", "data\\if\\ico\\town\\ElfLevel.tga"},
    {16, "goblinTown", "data\\if\\ico\\town\\GoblinLevel.tga"},
};
constexpr const char* kUnknownKindKey = "unknownTown";
// GetBackground relies on this order: 0 for enemy, 1 for neutral, 2 for ally and own.
constexpr const char* kBackgroundFiles[3] = {"data\\if\\ico\\Town\\Bg_Red.tga", "data\\if\\ico\\Town\\Bg_Neutral.tga",
                                             "data\\if\\ico\\Town\\Bg_Green.tga"};
constexpr const char* kFontLabels[] = {"GoldCurLbl",  "GoldNextLbl",  "FoodCurLbl",  "FoodNextLbl", "WoodCurLbl",
                                       "WoodNextLbl", "StoneCurLbl",  "StoneNextLbl", "ResCurLbl1", "ResNextLbl1",
                                       "ResCurLbl2",  "ResNextLbl2",  "TolerLbl",    "LevelLbl",    "PopulLbl"};
// The resources as the town record holds them, current and next amount in pairs.
constexpr const char* kResourceLabels[4][2] = {
    {"GoldCurLbl", "GoldNextLbl"}, {"StoneCurLbl", "StoneNextLbl"}, {"FoodCurLbl", "FoodNextLbl"},
    {"WoodCurLbl", "WoodNextLbl"}};
constexpr const char* kBackgroundImages[] = {"TolerBg", "LevelBg", "PopulBg"};

// A unit statistic as a whole number: what is not a finite number in range reads as 0.
int32_t Whole(float value) {
  // The range is tested before the cast because converting a float that does not fit an int32_t is
  // undefined. The limits lie just inside the type's range, and the cast cuts the fraction off:
  // 12.9 becomes 12.
  if (!std::isfinite(value) || value > 2.0e9f || value < -2.0e9f) return 0;
  return static_cast<int32_t>(value);
}

// Null without a server or container and for a number outside the table, so callers can pass model
// numbers taken from packets or other models unchecked.
const GModelEntry* ModelEntry(int32_t modelNum) {
  GameServer* server = GameServer::Instance();
  GObjContainer* objects = server ? server->GetContainer() : nullptr;
  if (!objects || modelNum < 0 || modelNum >= objects->m_Models.GetModelCount()) return nullptr;
  return &server->GetModel(modelNum);
}

// The offer a sender carries: an offer's row or its description box.
const TroopOffer* OfferOf(Wnd* sender) {
  // The pointer leads into the sender itself and dies with it; copy what is needed before anything
  // that may delete the sender.
  if (const auto* row = dynamic_cast<const UnitItemWnd*>(sender)) return &row->m_offer;
  if (const auto* box = dynamic_cast<const TownMsgBox*>(sender)) return &box->m_offer;
  return nullptr;
}

}  // namespace

TownWnd::TownWnd(const CStr& dialogFile, CVokaris& game, const IconTable* icons, MessageBoxFunction messageBox)
    : m_game(game), m_icons(icons), m_messageBox(messageBox ? messageBox : &ShowMessageBox) {
  LoadExistingDialog(this, dialogFile);
  IRenderer* renderer = UiRenderer();
  // The arrays start out zeroed, and 0 would count as a texture in the destructor's test. Filling
  // them with the invalid handle keeps that test right when there is no renderer and nothing is
  // loaded.
  m_levelIcons.fill(rend::INVALID_HANDLE);
  m_backgrounds.fill(rend::INVALID_HANDLE);
  for (int32_t i = 0; i < kKinds && renderer; ++i) m_levelIcons[i] = renderer->AddTexture(kKindTable[i].levelIcon, 0);
  // The placeholder's rectangle is saved before the list replaces it; Details places the
  // description box by it.
  if (Wnd* units = FindChildByName(CStr("UnitsList"))) m_unitsRect = units->GetRect();
  auto units = std::make_unique<UnitsListWnd>();
  // Once the list has taken the placeholder's place it is a child of this window, so the
  // unique_ptr lets go of it. Otherwise the list is destroyed here and m_units stays null, which
  // the other methods check for.
  if (ReplacePlaceholder(*this, CStr("UnitsList"), *units)) m_units = units.release();
  auto quests = std::make_unique<QuestListWnd>();
  if (ReplacePlaceholder(*this, CStr("QuestList"), *quests)) m_quests = quests.release();
  if (!m_units || !m_quests) VOK_LOG(LOG_INFO, "TownWnd: the dialog lacks UnitsList or QuestList");
  for (const char* label : kFontLabels) {
    if (Wnd* wnd = FindChildByName(CStr(label))) wnd->SetFontChecked(1);
  }
  for (int32_t i = 0; i < 3 && renderer; ++i) m_backgrounds[i] = renderer->AddTexture(kBackgroundFiles[i], 2);
}

TownWnd::~TownWnd() {
  IRenderer* renderer = UiRenderer();
  // Done before the renderer test, so that rows, offers and box are cleared even without a
  // renderer.
  ClearUnitsList();
  if (!renderer) return;
  for (rend::TexHandle texture : m_levelIcons) {
    if (texture >= 0) renderer->ReleaseTexture(texture);
  }
  for (rend::TexHandle texture : m_backgrounds) {
    if (texture >= 0) renderer->ReleaseTexture(texture);
  }
}

int32_t TownWnd::KindIndex(int32_t kind) {
  for (int32_t i = 0; i < kKinds; ++i) {
    if (kKindTable[i].type == kind) return i;
  }
  return -1;
}

const char* TownWnd::RelationKey(int32_t relation) {
  switch (relation) {
    case REL_ENEMY: return "enemy";
    case REL_ALLY: return "ally";
    case REL_OWN: return "ownTown";
    default: return "neutral";
  }
}

rend::TexHandle TownWnd::GetBackground(int32_t relation) const {
  switch (relation) {
    case REL_ENEMY: return m_backgrounds[0];
    case REL_ALLY:
    case REL_OWN: return m_backgrounds[2];
    default: return m_backgrounds[1];
  }
}

// The box is held by handle and looked up at each use instead of through a stored pointer.
TownMsgBox* TownWnd::GetBox() const { return dynamic_cast<TownMsgBox*>(Wnd::FromHandle(m_box)); }

CStrW TownWnd::Text(const char* key) const {
  WndStation* station = GetWndStation();
  return station ? station->GetString(CStr(key)) : CStrW();
}

void TownWnd::SetLabel(const char* name, const CStrW& text) {
  if (Wnd* wnd = FindChildByName(CStr(name))) wnd->SetCaption(text);
}

void TownWnd::SetImage(const char* name, rend::TexHandle texture) {
  if (auto* image = dynamic_cast<ImageWnd*>(FindChildByName(CStr(name)))) image->SetImage(texture);
}

void TownWnd::SetTown(int32_t townId, int32_t kind, const CStrW& name, int32_t levelIndex, const CStr& modelName) {
  m_townId = townId;
  m_kind = kind;
  m_name = name;
  // The level index counts from 0 and the shown level from 1, so index 0 reads as level 1.
  m_level = levelIndex + 1;
  m_modelName = modelName;
}

// Sets what stays fixed while the window is open: the name, the tip, the town picture and the
// level icon. Refresh does not touch these, so a change of town needs SetTown and then this method
// again.
int TownWnd::OnInitModal() {
  FillUnitsList();
  FillQuestList();
  SetLabel("TownName", m_name);
  SetLabel("LevelLbl", CStrW(m_level));
  const int32_t kind = KindIndex(m_kind);
  if (Wnd* picture = FindChildByName(CStr("TownPict"))) {
    const CStrW tip = Text(kind >= 0 ? kKindTable[kind].key : kUnknownKindKey);
    picture->SetProperty(WND_PROP_TIP, tip.c_str());
  }
  SetImage("TownPict", m_icons ? m_icons->GetTexture(m_modelName, 1) : rend::INVALID_HANDLE);
  SetImage("LevelIco", kind >= 0 ? m_levelIcons[kind] : rend::INVALID_HANDLE);
  Refresh();
  return 1;
}

void TownWnd::Refresh() {
  const auto& towns = m_game.GetMirrors().Towns();
  const auto found = towns.find(m_townId);
  // Without a record a default TownInfo stands in, so the labels show its values instead of those
  // of the town shown before.
  const TownInfo town = found != towns.end() ? found->second : TownInfo();
  for (int32_t i = 0; i < 4; ++i) {
    // Current and next amounts alternate: for i = 1 the stone labels take entries 2 and 3.
    const int32_t current = town.resources[2 * i];
    const int32_t next = town.resources[2 * i + 1];
    SetLabel(kResourceLabels[i][0], CStrW(current));
    // A next amount of 0 or less is shown as a dash.
    SetLabel(kResourceLabels[i][1], next > 0 ? CStrW(next) : CStrW(u"-"));
  }
  SetLabel("PopulLbl", CStrW(static_cast<int32_t>(town.values[0])) + CStrW(u"/") + CStrW(static_cast<int32_t>(town.values[1])));
  // Replaces the text OnInitModal gave this label from m_level; m_level itself is not updated.
  SetLabel("LevelLbl", CStrW(static_cast<int32_t>(town.level) + 1));
  GameServer* server = GameServer::Instance();
  m_relation = server ? server->GetRelation(m_LocalBelong, town.belong) : REL_NEUTRAL;
  // The lock follows the relation on each refresh, so it changes while the window is open if the
  // relation does.
  if (m_units) m_units->m_locked = m_relation == REL_ENEMY;
  SetLabel("TolerLbl", Text(RelationKey(m_relation)));
  for (const char* name : kBackgroundImages) SetImage(name, GetBackground(m_relation));
  SetLabel("GoldValue", CStrW(static_cast<int32_t>(g_playerState.gold)));
}

uint32_t TownWnd::Draw(const DrawContext& ctx) {
  Refresh();
  return ModalWnd::Draw(ctx);
}

int TownWnd::OnKey(uint16_t code, uint8_t scanCode, bool pressed) {
  if (pressed && (code == KEY_ESCAPE || scanCode == SCAN_T)) {
    CloseModal(RESULT_NONE);
    // Closing empties the quest list only; the hire rows stay until FillUnitsList or
    // ClearUnitsList runs.
    if (m_quests) m_quests->RemoveAll();
    return 1;
  }
  return ModalWnd::OnKey(code, scanCode, pressed);
}

int TownWnd::OnCommand(Wnd* sender, int32_t, int32_t param) {
  switch (param) {
    case CMD_CLOSE:
      CloseModal(RESULT_NONE);
      if (m_quests) m_quests->RemoveAll();
      break;
    case CMD_EXPAND:
      if (m_quests) m_quests->ExpandSelected();
      break;
    case CMD_TAKE_QUEST: TakeQuest(sender); break;
    case CMD_BUY: Buy(sender); break;
    case CMD_DETAILS: Details(sender); break;
    case CMD_HELP: m_messageBox(CStrW(), Text("TownPanel"), 1); break;
    default: break;
  }
  // Each command is reported as handled, even one the switch does not know.
  return 1;
}

// ---- Troops for hire ----

bool TownWnd::MakeOffer(int32_t modelNum, TroopOffer& offer) const {
  // Two models make an offer: the number names a troop model, and its UnitModelNum leads to the
  // unit model. Price, leadership and icon come from the troop, the other statistics from the
  // unit. A missing link or wrong property type leaves the next pointer null and ends in false,
  // with the offer untouched.
  const GModelEntry* troopEntry = ModelEntry(modelNum);
  const auto* troop = troopEntry ? dynamic_cast<const GTroopModelProperties*>(troopEntry->Properties) : nullptr;
  const GModelEntry* unitEntry = troop ? ModelEntry(troop->UnitModelNum) : nullptr;
  const auto* unit = unitEntry ? dynamic_cast<const GUnitModelProperties*>(unitEntry->Properties) : nullptr;
  // An offer shows the unit's first level; a unit model without one cannot be offered.
  if (!unit || unit->GetLevelCount() < 1) return false;
  const GUnitLevelProperties& level = unit->GetLevel(0);
  offer.hitPoints = Whole(level.maxhp);
  offer.manaRegen = Whole(level.mpr);
  offer.speed = Whole(level.WalkSpeed);
  offer.fov = Whole(level.fov);
  offer.attack = Whole(level.Attack);
  offer.armour = Whole(level.Armor);
  offer.damage = Whole(level.MeleeDamage[0]);
  offer.leadership = troop->lp;
  offer.icon = m_icons ? m_icons->GetTexture(troopEntry->ModelName, 0) : rend::INVALID_HANDLE;
  offer.price = troop->Price;
  offer.modelNum = modelNum;
  return true;
}

bool TownWnd::FillUnitsList() {
  const auto& towns = m_game.GetMirrors().Towns();
  const auto town = towns.find(m_townId);
  // The rows of the town shown before are no offers of this one.
  ClearUnitsList();
  if (town == towns.end()) return false;
  bool result = true;
  for (int32_t modelNum : town->second.sellList) {
    TroopOffer offer;
    if (MakeOffer(modelNum, offer)) {
      m_offers.push_back(offer);
    } else {
      // A troop that cannot be offered is skipped and only the result tells of it; the remaining
      // ones are still listed.
      result = false;
    }
  }
  // The offers are already stored here, so GetOffers works even when the dialog has no list for
  // rows.
  if (!m_units) return result;
  // Three rows and the two gaps between them share the list's height, with a lower limit: a height
  // of 400 gives (400 - 40) / 3 = 120, while 250 would give 70 and is raised to 88.
  const float height = std::max((m_units->m_rect.h - (kVisibleRows - 1) * kRowGap) / kVisibleRows, kMinRowHeight);
  const float width = m_units->GetItemWidth();
  GameServer* server = GameServer::Instance();
  for (std::size_t i = 0; i < m_offers.size(); ++i) {
    const TroopOffer& offer = m_offers[i];
    auto* row = new UnitItemWnd(offer, server ? server->GetModelDisplayNameByNum(offer.modelNum) : CStrW());
    // The id comes from the offer's index, while m_index below is the place in the list. They part
    // when a row fails: if the second of three cannot be created, the third has id kFirstId + 2
    // but index 1.
    if (!row->Create(CStrW(), 0x220, RectAt(0.0f, 0.0f, width, height), UnitItemWnd::kFirstId + static_cast<int32_t>(i))) {
      // The failed row is in neither the list nor the child windows yet, so it has to be deleted
      // here. Its offer stays in m_offers.
      delete row;
      result = false;
      continue;
    }
    row->m_paneName = CStr("wnd3");
    ListItem item;
    item.windows[0] = row;
    m_units->AppendItem(item);
    m_units->Layout();
    // Read after AppendItem, so the count less one is this row's own place.
    row->m_index = m_units->GetCount() - 1;
    m_units->AddChild(row);
  }
  return result;
}

void TownWnd::CloseBox() {
  TownMsgBox* box = GetBox();
  WndStation* station = GetWndStation();
  if (!box) return;
  if (station && station->IsModal(box)) station->EndModal(box, RESULT_NONE);
  // A box that is still modal must not be deleted under its running loop. It is left with its
  // handle kept, and Details calls CloseBox again once DoModal has returned.
  if (station && station->IsModal(box)) return;
  // The box is deleted only while it is a direct child of this window; otherwise just the handle
  // is dropped.
  if (IsDirectChild(box)) {
    RemoveChild(box);
    delete box;
  }
  m_box = 0;
}

void TownWnd::ClearUnitsList() {
  if (m_units) m_units->RemoveAll();
  m_offers.clear();
  CloseBox();
}

// The command decides what the three numbers mean: a purchase sends town, troop model and 0, a
// quest sends town, task and quest.
void TownWnd::SendCommand(uint8_t command, int32_t first, int32_t second, int32_t third) const {
  CClientPacket packet;
  packet.hdr.ObjID = -1;
  packet.hdr.Command = command;
  packet.Param1 = first;
  packet.Param2 = second;
  packet.Param3 = third;
  m_game.PostCommand(packet);
}

void TownWnd::Buy(Wnd* sender) {
  const CStrW text = Text("buyTroop");
  const TroopOffer* offer = OfferOf(sender);
  if (!offer) return;
  // The question runs a modal loop in which the offers may be rebuilt and the sender deleted.
  const int32_t modelNum = offer->modelNum;
  const int answer = m_messageBox(CStrW(), text, 2);
  // The sender is not touched after the question. The copied model number is looked up in the
  // current offers, so a troop withdrawn meanwhile is not bought.
  const bool found = std::any_of(m_offers.begin(), m_offers.end(),
                                 [modelNum](const TroopOffer& o) { return o.modelNum == modelNum; });
  if (!found) {
    // The offer is gone, so a description box still showing it is closed too, whatever the answer
    // was.
    CloseBox();
    return;
  }
  if (answer == RESULT_OK) SendCommand(kBuyTroop, m_townId, modelNum, 0);
}

void TownWnd::Details(Wnd* sender) {
  const TroopOffer* found = OfferOf(sender);
  if (!found) return;
  // A copy, because CloseBox below may delete the very box this offer was found in.
  const TroopOffer offer = *found;
  struct Line {
    const char* label;
    int32_t value;
  };
  const Line lines[] = {{"HP", offer.hitPoints}, {"Mana", offer.manaRegen},  {"Speed", offer.speed},
                        {"Armor", offer.armour},  {"Attack", offer.attack},   {"Damage", offer.damage},
                        {"Leadership", offer.leadership}, {"Price", offer.price}};
  CStrW text;
  // Each statistic becomes its label, two blanks, the number and a bar: a label text of "Health"
  // and a value of 120 give "Health  120|".
  for (const Line& line : lines) text = text + Text(line.label) + CStrW(u"  ") + CStrW(line.value) + CStrW(u"|");
  text = text + CStrW(u"|");
  CloseBox();
  // The box grows upward and keeps the list's bottom edge: a list at y 200 with height 300 gives a
  // box at y 50 with height 450.
  const CRect rect = RectAt(m_unitsRect.x, m_unitsRect.y - kBoxGrowth, m_unitsRect.w, m_unitsRect.h + kBoxGrowth);
  auto* box = new TownMsgBox(rect, text, offer);
  AddChild(box);
  // The handle is stored before the modal loop starts, so that GetBox and CloseBox find the box
  // while it runs.
  m_box = box->GetHandle();
  if (WndStation* station = GetWndStation()) station->DoModal(box);
  // Deletes the box after its loop has ended. Without a station no loop ran, and the box goes at
  // once.
  CloseBox();
}

// ---- Quests ----

void TownWnd::FillQuestList() {
  // Without a quest list in the dialog there is nothing to fill, and TakeQuest gives up for the
  // same reason.
  if (!m_quests) return;
  QuestListRules rules;
  rules.log = false;
  rules.townId = m_townId;
  rules.icons = m_icons;
  m_quests->Fill(m_game.GetMirrors().TownQuests(), rules);
}

void TownWnd::TakeQuest(Wnd* sender) {
  const auto* row = dynamic_cast<const QuestItemWnd*>(sender);
  if (!row || !m_quests) return;
  // The question runs a modal loop in which the rows may be rebuilt and the sender deleted.
  const int32_t task = row->Ref().taskId;
  const int32_t quest = row->Ref().questId;
  // Any answer but OK ends here: nothing is sent and the command label keeps its state.
  if (m_messageBox(CStrW(), Text("SubscribeQuest"), 2) != RESULT_OK) return;
  bool found = false;
  bool otherOffered = false;
  // The rows are searched again because they may have changed during the question. The quest must
  // match in both task and quest id, while any main quest of another task counts as still on
  // offer. Taking task 5 while a main quest of task 9 is listed sets both flags.
  for (int32_t i = 0; i < m_quests->GetCount(); ++i) {
    const QuestItemWnd* item = m_quests->Row(i);
    const QuestEntry* entry = item ? item->Entry() : nullptr;
    if (!entry) continue;
    if (entry->mainquest != 0 && entry->dialogStringId != task) otherOffered = true;
    if (entry->dialogStringId == task && entry->questId == quest) found = true;
  }
  if (found) {
    SendCommand(kSubscribeQuest, m_townId, task, quest);
  } else {
    // The quest disappeared during the question, so the player gets a message and no command is
    // sent.
    m_messageBox(CStrW(), Text("noDynQuest"), 1);
  }
  InGameWindows& windows = m_game.GetInGameWindows();
  // The label stops flashing only when no other main quest is left in the list. This also runs
  // when the chosen quest was no longer found.
  if (!otherOffered && windows.IsCommandLabelShown(COMMAND_LABEL_TALK_WITH_TOWN)) {
    windows.SetCommandLabelFlashing(COMMAND_LABEL_TALK_WITH_TOWN, false);
  }
}
