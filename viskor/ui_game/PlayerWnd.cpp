/*
 * Runs the character sheet: it shows the player's figures, builds the list of perks on offer and
 * turns button commands into requests to the server. Draw copies the figures from the player state
 * each time and rebuilds the list when the experience has changed. Buying or raising only posts a
 * packet; owned perks change here when Refresh copies them from the client's state. Commands
 * arrive in OnCommand, including those passed on by the perk list and the description box, and
 * name their perk through the sender's user value. The description box belongs to this window but
 * is its child only while shown.
 */
#include "viskor/ui_game/PlayerWnd.h"

#include <algorithm>
#include <cmath>

#include "Server/gameserver/GObjContainer.h"
#include "Server/net/packets/SimpleNetPacket.h"
#include "Server/param/GPerkTable.h"
#include "core/Kernel.h"
#include "core/XmlDocument.h"
#include "engine/ui/DialogFile.h"
#include "engine/ui/GfxServer.h"
#include "engine/app/Codepage.h"
#include "engine/ui/ImageWnd.h"
#include "engine/ui/MessageBoxDlg.h"
#include "engine/ui/Skin.h"
#include "engine/ui/WndStation.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientMirrors.h"
#include "viskor/ui_game/HudText.h"
#include "viskor/ui_game/IconTable.h"
#include "viskor/ui_game/PerkListWnd.h"
#include "viskor/ui_game/XmlElements.h"

namespace {

constexpr uint32_t kListStyle = 0x3240;
constexpr uint32_t kRowStyle = 0xa20;
constexpr uint32_t kTextStyle = 0x100;
constexpr int32_t kMaxPerkId = 20000;
constexpr int32_t kPauseImpulse = 43;
constexpr uint8_t kScanEscape = 1;
constexpr uint8_t kScanC = 46;
constexpr uint8_t kScanB = 48;
constexpr uint8_t kScanSpace = 57;
constexpr const char16_t* kValueColour = u"@fffed11b";

struct Statistic {
  const char* value;
  const char* price;
  const char* background;
  const char* currentTip;
  const char* nextTip;
  int32_t command;
};
// The position in this table is the statistic's index in StatValue, the cost array, SetStatTooltip
// and the raise packet, so the rows cannot be reordered on their own. The commands are not
// consecutive, which is why OnCommand searches for them.
constexpr Statistic kStats[4] = {
    {"MS2", "MS3", "MsBg", "TipMSCur", "TipMSNext", 500401},
    {"MANA2", "MANA3", "ManaBg", "TipManaCur", "TipManaNext", 500402},
    {"CS2", "CS3", "CsBg", "TipCSCur", "TipCSNext", 500413},
    {"LP2", "LP3", "LpBg", "TipLPCur", "TipLPNext", 500400},
};

// The experience the perk list was last built for; one for the process, as the window is.
bool g_experienceSeen = false;
int32_t g_lastExperience = 0;

// The first "%" of the text replaced by the highlighted value.
CStrW WithValue(const CStrW& text, const CStrW& value) {
  const int at = text.Find(u'%', 0);
  if (at < 0) return text;
  std::u16string result(text.c_str());
  result.replace(static_cast<std::size_t>(at), 1, std::u16string(kValueColour) + value.c_str() + u"@ffffffff");
  return CStrW(result.c_str());
}

CStrW UiString(const char* key) {
  WndStation* station = GetWndStation();
  return station ? station->GetString(CStr(key)) : CStrW();
}

const GameRules* Rules() {
  const GObjContainer* container = GObjContainer::Instance();
  return container ? &container->m_GameRules : nullptr;
}

void SetPane(Wnd* wnd, const CStr& pane) {
  if (wnd) wnd->m_paneName = pane;
}

}  // namespace

PlayerWnd::PlayerWnd(const CStr& dialogFile, CVokaris& game, const IconTable* icons, const GPerkTable* perks)
    : m_Game(game), m_Icons(icons), m_Perks(perks), m_Player(&g_playerState), m_Costs(&g_statCosts) {
  LoadExistingDialog(this, dialogFile);
  // The dialog's placeholder only marks where the list goes. Its rectangle is copied before the
  // delete, and BuildPerkList later derives the row height from that copy.
  if (Wnd* placeholder = FindChildByName(CStr("PerkList"))) {
    m_Layout.listRect = placeholder->m_rect;
    delete placeholder;
  }
  m_List = new PerkListWnd;
  const CRect& r = m_Layout.listRect;
  // CRect is built from its left, top, right and bottom edges but stores a width and height, hence
  // the additions.
  m_List->Create(CStrW(), kListStyle, CRect(r.x, r.y, r.x + r.w, r.y + r.h), 0);
  m_List->m_Spacing = m_Layout.rowSpacing;
  AddChild(m_List);
  m_Description = std::make_unique<PerkDizWnd>();
  LoadExistingDialog(m_Description.get(), m_Layout.descriptionDialog);
  UpdatePortrait(CStr());
}

PlayerWnd::~PlayerWnd() {
  // The box is freed with the members, before the base class is torn down, so it must leave its
  // parent first or the parent would keep a pointer to a deleted child.
  if (m_Description && m_Description->GetParentWnd()) m_Description->GetParentWnd()->RemoveChild(m_Description.get());
}

// Only the pointers are kept, so both objects must outlive their use here. A null argument selects
// the client's own copy, separately for each of the two.
void PlayerWnd::SetPlayer(const ClientPlayerState* player, const std::array<int32_t, 4>* costs) {
  m_Player = player ? player : &g_playerState;
  m_Costs = costs ? costs : &g_statCosts;
}

// Adds to the descriptions already loaded; a repeated id overwrites the earlier text. An item
// without an id is skipped, and one without "diz" is stored with an empty text. The ids are
// matched against perk names, not numeric perk IDs. A missing "perk_description" root also returns
// false.
bool PlayerWnd::LoadPerkDescriptions(const CStr& path) {
  ref_ptr<XmlDocument> document = ReadXmlFile(path.c_str(), nullptr);
  if (!document) return false;
  ref_ptr<XmlNode> root = xmlwalk::TopElement(document.get(), "perk_description");
  if (!root) return false;
  ref_ptr<XmlNode> item = document->CreateNode(XML_NONE, nullptr);
  for (bool more = xmlwalk::FirstElement(root.get(), item.get(), "Item"); more;
       more = xmlwalk::NextElement(item.get(), "Item")) {
    const char* id = item->GetAttribute("id");
    const char* text = item->GetAttribute("diz");
    if (!id) continue;
    m_Descriptions[CStr(id)] = CStrW().FromCStr(CStr(text ? text : ""), GetEngineCodepage());
  }
  return true;
}

void PlayerWnd::UpdatePortrait(const CStr& playerModel) {
  auto* portrait = dynamic_cast<ImageWnd*>(FindChildByName(CStr("Portrait")));
  if (!portrait) return;
  portrait->SetImage(m_Icons ? m_Icons->GetTexture(playerModel, 1) : rend::INVALID_HANDLE);
}

int32_t PlayerWnd::StatValue(int32_t index) const {
  switch (index) {
    case 0:
      return m_Player->magicSkill;
    case 1:
      return m_Player->maxMana;
    case 2:
      return m_Player->combatSkill;
    default:
      return m_Player->lifePoints;
  }
}

// A negative cost marks a statistic that cannot be raised; 0 is an ordinary price. The index must
// be 0 to 3, as it is not checked.
int32_t PlayerWnd::StatCost(int32_t index) const { return (*m_Costs)[static_cast<std::size_t>(index)]; }

uint32_t PlayerWnd::Draw(const DrawContext& ctx) {
  const uint32_t result = ModalWnd::Draw(ctx);
  if (Wnd* exp = FindChildByName(CStr("EXP"))) exp->SetCaption(hud::Decimal(m_Player->experience));
  if (Wnd* name = FindChildByName(CStr("PlayerName"))) name->SetCaption(m_PlayerName);
  for (int32_t index = 0; index < 4; ++index) FillStatistic(index);
  // The first draw only records the experience, since OnInitModal has its own build of the list.
  if (!g_experienceSeen) {
    g_experienceSeen = true;
    g_lastExperience = m_Player->experience;
  }
  // The experience decides which perks are on offer. The rebuild deletes all rows, so the
  // selection and any open description are lost; it runs after the base class has finished
  // drawing.
  if (m_Player->experience != g_lastExperience) BuildPerkList();
  g_lastExperience = m_Player->experience;
  return result;
}

void PlayerWnd::FillStatistic(int32_t index) {
  const Statistic& stat = kStats[index];
  Wnd* value = FindChildByName(CStr(stat.value));
  Wnd* price = FindChildByName(CStr(stat.price));
  Wnd* background = FindChildByName(CStr(stat.background));
  // A statistic is filled only when all three of its windows exist.
  if (!value || !price || !background) return;
  value->SetCaption(hud::Decimal(StatValue(index)));
  const int32_t cost = StatCost(index);
  price->SetCaption(cost < 0 ? CStrW() : hud::Decimal(cost));
  // The pane shows whether the statistic can be raised, by the same test that RaiseStatistic
  // applies before posting.
  const CStr& pane = cost < 0 ? m_Layout.fixedPane : m_Layout.raisablePane;
  SetPane(price, pane);
  SetPane(background, pane);
  SetStatTooltip(index, value);
}

// Builds the tip as two parts joined by "|": the present value and the value after one raise.
// Without game rules the step is 0, so both values are equal. When the first text is missing, the
// label keeps its old tip and the result is false.
bool PlayerWnd::SetStatTooltip(int32_t index, Wnd* label) const {
  if (index < 0 || index > 3 || !label) return false;
  const GameRules* rules = Rules();
  CStrW current, next;
  switch (index) {
    case 0: {
      const float step = rules ? rules->Mpr : 0.0f;
      current.Format(u"%.3f", static_cast<double>(m_Player->mpr));
      next.Format(u"%.3f", static_cast<double>(m_Player->mpr + step));
      break;
    }
    case 1:
      current = hud::Decimal(m_Player->maxMana);
      next = hud::Decimal(m_Player->maxMana + hud::Whole(rules ? rules->Mana : 0.0f));
      break;
    case 2: {
      // Shows the skill as a percentage. With UnitsSkill 0.25 and a skill of 3 the factor is 25,
      // so the tip gives 75 now and 100 next.
      const double factor = rules ? static_cast<double>(rules->UnitsSkill) * 100.0 : 0.0;
      const int32_t now = hud::Whole(m_Player->combatSkill * factor);
      current = hud::Decimal(now);
      next = hud::Decimal(hud::Whole(factor + now));
      break;
    }
    default:
      current = hud::Decimal(m_Player->lifePoints);
      next = hud::Decimal(m_Player->lifePoints + (rules ? rules->Leadership : 0));
      break;
  }
  const CStrW currentText = UiString(kStats[index].currentTip);
  if (currentText.empty()) return false;
  // A statistic that cannot be raised gets an empty second part, but the "|" is still written.
  const CStrW nextText = StatCost(index) < 0 ? CStrW() : WithValue(UiString(kStats[index].nextTip), next);
  std::u16string tip(WithValue(currentText, current).c_str());
  tip += u"|";
  tip += nextText.c_str();
  label->m_tipText = CStrW(tip.c_str());
  return true;
}

int PlayerWnd::OnInitModal() {
  // The list is built on opening because CloseAndEmpty may have deleted its rows.
  BuildPerkList();
  return 1;
}

int PlayerWnd::BuildPerkList() {
  m_List->Clear();
  if (!m_Perks) return 1;
  const float listHeight = m_Layout.listRect.h;
  const float rows = static_cast<float>(m_Layout.rowsPerPage);
  // The gaps between the rows are taken off before dividing: a list 540 high with five rows and a
  // spacing of 10 gives (540 - 40) / 5 = 100 per row.
  const float rowHeight = (listHeight - (rows - 1.0f) * m_Layout.rowSpacing) / rows;
  const float width = m_List->GetItemWidth();
  GfxServer* server = GetGfxServer();
  const SkinPane* rowPane = server ? server->FindPane(m_Layout.rowPane) : nullptr;
  // The value -1 stands for a missing pane or frame, as 0 is a valid border. The expand button is
  // then allocated but not created as a window.
  const float border = rowPane && rowPane->frames[0] ? static_cast<float>(rowPane->frames[0]->barWidth) : -1.0f;
  for (const GPerk& perk : m_Perks->GetPerks()) {
    const bool owned = std::any_of(m_Owned.begin(), m_Owned.end(), [&perk](const GPerk& p) { return p.ID == perk.ID; });
    // A perk whose price equals the experience is still offered: with 500 experience, 500 is
    // listed and 501 is not.
    if (owned || perk.ID >= kMaxPerkId || perk.xp > m_Player->experience) continue;
    // Taken before AddItem, so it equals the position the item is about to get, which PerkItemWnd
    // relies on.
    const int32_t index = static_cast<int32_t>(m_List->Count());
    PerkListWnd::Item item;
    item.row = new PerkItemWnd(*m_List, index);
    // Every row is created at the top; AddItem runs Layout, which moves the item to its place.
    item.row->Create(m_Game.GetGameData().GetModelDisplayName(perk.Name), kRowStyle, CRect(0, 0, width, rowHeight), 0);
    item.row->m_paneName = m_Layout.rowPane;
    item.row->m_paneFlags = 7;
    // PerkOf finds the perk by this value when the row sends a command; the buy button carries the
    // same one.
    item.row->m_userData = perk.ID;
    const auto found = m_Descriptions.find(perk.Name);
    item.description = new PerkTextWnd;
    item.description->Create(found == m_Descriptions.end() ? CStrW() : found->second, kTextStyle,
                             CRect(m_Layout.descriptionX, rowHeight, width, rowHeight), 0);
    item.description->m_wrap = 2;
    item.description->m_paneName = m_Layout.rowPane;
    auto* picture = new ImageWnd;
    picture->Create(CStrW(), 0, CRect(0, rowHeight, m_Layout.pictureSize, rowHeight), 0);
    picture->SetImage(m_Icons ? m_Icons->GetTexture(perk.Name, 1) : rend::INVALID_HANDLE);
    item.picture = picture;
    item.expand = new ButtonWnd;
    if (border >= 0.0f) {
      item.expand->Create(CStrW(u"+"), 0, CRect(border, border, rowHeight - border, rowHeight - border), kExpand);
    }
    item.buy = new ButtonWnd;
    const CRect& row = item.row->m_rect;
    const float buyX = row.w - m_Layout.margin - m_Layout.buyWidth;
    const float buyY = row.y + m_Layout.margin;
    // With a row 400 wide and 100 high, the button runs from x 282 to 392 and from y 8 to 92. The
    // 16 is twice the default margin of 8 and does not follow m_Layout.margin, so change them
    // together.
    item.buy->Create(hud::Decimal(perk.xp), 0, CRect(buyX, buyY, buyX + m_Layout.buyWidth, buyY + row.h - row.y - 16.0f),
                     kBuyPerk);
    item.buy->m_userData = perk.ID;
    if (!m_Layout.rowPane.empty()) item.buy->m_paneName = m_Layout.rowPane;
    item.buy->m_tipText = UiString("BuyPerk");
    // From here the list owns the five windows, and its Clear deletes them.
    m_List->AddItem(item);
  }
  return 1;
}

void PlayerWnd::Refresh() {
  // The owned perks must be copied before the list is built, because the build leaves them out.
  m_Owned = g_ownedPerks;
  BuildPerkList();
  for (int slot = 0; slot < kOwnedSlots; ++slot) {
    Wnd* background = FindChildByName(CStr::format_("PerkBg%d", slot));
    Wnd* name = FindChildByName(CStr::format_("PerkName%d", slot));
    auto* image = dynamic_cast<ImageWnd*>(FindChildByName(CStr::format_("PerkImage%d", slot)));
    if (!background || !name || !image) continue;
    // Perks beyond the twelfth get no slot but are still left out of the list on offer. An unused
    // slot is only hidden and keeps its old caption and user value until it is filled again.
    const bool filled = static_cast<std::size_t>(slot) < m_Owned.size();
    for (Wnd* wnd : {background, name, static_cast<Wnd*>(image)}) {
      wnd->m_style = filled ? (wnd->m_style | WND_VISIBLE) : (wnd->m_style & ~WND_VISIBLE);
    }
    if (!filled) continue;
    const GPerk& perk = m_Owned[static_cast<std::size_t>(slot)];
    background->m_userData = perk.ID;
    name->SetCaption(m_Game.GetGameData().GetModelDisplayName(perk.Name));
    image->SetImage(m_Icons ? m_Icons->GetTexture(perk.Name, 0) : rend::INVALID_HANDLE);
  }
}

// Escape and C end here, while B and space go on to the base class after their own action. Key
// releases are left to the base class entirely.
int PlayerWnd::OnKey(uint16_t code, uint8_t scanCode, bool pressed) {
  if (!pressed) return ModalWnd::OnKey(code, scanCode, pressed);
  if (scanCode == kScanEscape || scanCode == kScanC) {
    CloseModal(RESULT_NONE);
    return 1;
  }
  if (scanCode == kScanB) {
    CloseAndEmpty(kToSpellBook);
  } else if (scanCode == kScanSpace) {
    hud::PressImpulse(m_Game, kPauseImpulse);
  }
  return ModalWnd::OnKey(code, scanCode, pressed);
}

// Clear deletes the row windows, so this must not be called while a window of the list is still
// handling the command that led here.
void PlayerWnd::CloseAndEmpty(int32_t result) {
  CloseModal(result);
  m_List->Clear();
}

// Null for a missing sender, a missing table or an ID the table does not know; the callers then do
// nothing.
const GPerk* PlayerWnd::PerkOf(const Wnd* sender) const {
  if (!sender || !m_Perks) return nullptr;
  return m_Perks->FindByID(sender->m_userData);
}

// Every request has the same form: the command byte and one number, which is a statistic's index
// or a perk's ID.
void PlayerWnd::PostPerkCommand(uint8_t command, int32_t value) const {
  CClientPacket packet;
  packet.hdr.ObjID = -1;
  packet.hdr.Command = command;
  packet.Param1 = value;
  m_Game.PostCommand(packet);
}

void PlayerWnd::RaiseStatistic(int32_t index) const {
  if (StatCost(index) < 0) return;
  PostPerkCommand(CNT_CMD_BUYSTATS, index);
}

// Neither price nor ownership is checked here, and the list is left as it is, since the row or
// button that sent the command is still in use.
void PlayerWnd::BuyPerk(const Wnd* sender) const {
  if (const GPerk* perk = PerkOf(sender)) PostPerkCommand(CNT_CMD_GOT_PERK, perk->ID);
}

void PlayerWnd::DescribePerk(const Wnd* sender) {
  const GPerk* perk = PerkOf(sender);
  WndStation* station = GetWndStation();
  // A box that is already open is left alone, so a second request cannot refill it or nest it.
  if (!perk || !m_Description || !station || station->IsModal(m_Description.get())) return;
  Wnd* name = m_Description->FindChildByName(CStr("PerkName"));
  Wnd* text = m_Description->FindChildByName(CStr("Description"));
  if (!name || !text) return;
  name->SetCaption(m_Game.GetGameData().GetModelDisplayName(perk->Name));
  const auto found = m_Descriptions.find(perk->Name);
  text->SetCaption(found == m_Descriptions.end() ? CStrW() : found->second);
  // As a child, the box can pass its commands up to OnCommand here, where kCloseDescription ends
  // it.
  AddChild(m_Description.get());
  station->DoModal(m_Description.get());
  // The box is detached again because the unique_ptr owns it. The parent is tested first, in case
  // it changed while the box was shown.
  if (m_Description->GetParentWnd() == this) RemoveChild(m_Description.get());
}

// The command is read from param; the id is ignored. The result is 1 even for an unknown command.
int PlayerWnd::OnCommand(Wnd* sender, int32_t, int32_t param) {
  for (int32_t index = 0; index < 4; ++index) {
    if (param == kStats[index].command) {
      RaiseStatistic(index);
      return 1;
    }
  }
  switch (param) {
    case kBuyPerk:
      BuyPerk(sender);
      break;
    case kDescribePerk:
      DescribePerk(sender);
      break;
    case kCloseDescription:
      if (WndStation* station = GetWndStation(); station && station->IsModal(m_Description.get())) {
        station->EndModal(m_Description.get(), 0);
      }
      break;
    case kHelp:
      (m_MessageBox ? m_MessageBox : ShowMessageBox)(CStrW(), UiString("PlayerPanel"), 0);
      break;
    case kToSpellBook:
      CloseAndEmpty(kToSpellBook);
      break;
    case kClose:
      CloseAndEmpty(RESULT_NONE);
      break;
    case kExpand:
      // Works on the list's selection, not on the sender, so the item must have been selected
      // before this command arrives.
      m_List->ToggleSelected();
      break;
    default:
      break;
  }
  return 1;
}
