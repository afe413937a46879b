/*
 * Builds, places and draws the hint panel for the object under the mouse. Update() without
 * arguments does a frame's pick: it clears the old content, tries a troop label, then a trace
 * through the scene, then ray tests on the towns and lairs known to the client mirrors, and passes
 * the result to the Build method for its kind. The Build methods look the object up in the
 * mirrors, ask HintFacts for model data, names and perks, and fill the heading, the lines and the
 * two percentages. Show() then displays or hides the window by their result. Place() sizes the
 * window from that content and Draw() paints it, so the content has to be built first.
 */
#include "viskor/ui_game/ObjectHintWnd.h"

#include <algorithm>

#include "Server/gameserver/GModelTable.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameServer.h"
#include "Server/param/GPerk.h"
#include "Server/param/ModelCatalog.h"
#include "Server/sites/GLairModelProperties.h"
#include "Server/units/GTroopModelProperties.h"
#include "Server/units/GUnitModelProperties.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/scene/Node.h"
#include "engine/ui/GfxServer.h"
#include "engine/ui/WndStation.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/ClientMirrors.h"
#include "viskor/client/ViewScene.h"
#include "viskor/ui_game/HudText.h"
#include "viskor/ui_game/IconTable.h"

namespace {

// The values index kKeys, so both lists must keep the same order. KEY_RECRUIT to KEY_ELITE must
// also stay adjacent and ascending, because BuildTroopHint adds a rank of 0 to 3 to KEY_RECRUIT.
enum IconKey : int32_t {
  KEY_LP = 0, KEY_AMOUNT, KEY_ATTACK, KEY_DAMAGE, KEY_ARMOR, KEY_SHOT_DIST, KEY_MAGIC_ATTACK, KEY_TIME,
  KEY_ENEMY, KEY_ALLY, KEY_NEUTRAL, KEY_OWN, KEY_RES_GOLD, KEY_RES_WOOD, KEY_RES_STONE, KEY_RES_FOOD,
  KEY_CARAVAN, KEY_LAIR, KEY_MANAPOOL, KEY_CHEST, KEY_FIGHTERS, KEY_DEFENDERS, KEY_RACE_MAN, KEY_RACE_ORC,
  KEY_RACE_ELF, KEY_RACE_GOBLIN, KEY_RECRUIT, KEY_REGULAR, KEY_VETERAN, KEY_ELITE, KEY_COUNT,
};
// Names of pictures in the icon table; the four rank names also serve as string keys for UiString.
// The array is sized by KEY_COUNT, so a key added to the enum without a name here leaves a null
// pointer at the end.
constexpr const char* kKeys[KEY_COUNT] = {
    "LP",         "Amount",   "Attack",   "Damage",   "Armor",    "ShotDist",  "MagicAttack", "Time",
    "Enemy",      "Ally",     "Neutral",  "Own",      "ResGold",  "ResWood",   "ResStone",    "ResFood",
    "Caravan",    "Lair",     "Manapool", "Chest",    "Fighters", "Defenders", "RaceMan",     "RaceOrc",
    "RaceElf",    "RaceGoblin", "Recruit", "Regular", "Veteran",  "Elite"};

constexpr uint32_t kStyle = 0x8300;
constexpr uint32_t kProfCivilian = 0x10000;
constexpr uint32_t kProfRange = 0x40000;
constexpr uint32_t kProfMage = 0x80000;
// Node property ids that Update() reads: the first gives the object's kind, the second the troop a
// unit node belongs to.
constexpr int32_t kPropClass = 0x1101;
constexpr int32_t kPropTroop = 0x1103;
constexpr float kRayLength = 20000.0f;
constexpr float kTextLimit = 1000.0f;
constexpr int32_t kLineFont = 1;
constexpr int32_t kHeadingFont = 0;
constexpr uint32_t kWhite = 0xffffffffu;

CStrW Pair(int32_t a, int32_t b) {
  CStrW text;
  text.Format(u"%d/%d", a, b);
  return text;
}

// An empty separator is allowed and simply glues the two texts together, as the chest amount and
// the prefix put on drawn text do.
CStrW Joined(const CStrW& a, const char16_t* between, const CStrW& b) {
  std::u16string text(a.c_str());
  text += between;
  text += b.c_str();
  return CStrW(text.c_str());
}

// A display name up to its first "|".
CStrW FirstPart(const CStrW& name) {
  // Find gives a negative position when there is no bar, and the name is then kept whole. A bar at
  // position 0 gives an empty text.
  const int at = name.Find(u'|', 0);
  if (at < 0) return name;
  return CStrW(std::u16string(name.c_str(), static_cast<std::size_t>(at)).c_str());
}

// part / whole in percent toward zero; 0 for a whole of 0.
int32_t Percent(int32_t part, int32_t whole) {
  // Keeps a troop with a maximum of 0 from dividing by zero. Otherwise 1 of 3 gives 33.
  if (whole == 0) return 0;
  return hud::Whole(static_cast<double>(part) / static_cast<double>(whole) * 100.0);
}

CStrW UiString(const char* key) {
  WndStation* station = GetWndStation();
  return station ? station->GetString(CStr(key)) : CStrW();
}

// Without a graphics server, or for an empty text, the size is zero, so Measure() adds nothing for
// it and can run before there is anything to draw with.
CVector2 TextSize(const CStrW& text, int32_t font, int32_t wrap) {
  GfxServer* server = GetGfxServer();
  if (!server || text.empty()) return CVector2(0.0f, 0.0f);
  return server->MeasureText(text, font, wrap, static_cast<int32_t>(kTextLimit), false, false);
}

// The node classes the mouse trace may hit. A class the kernel does not know is left out, so no
// null pointer gets into the set.
TraceClassSet HintClasses() {
  TraceClassSet classes;
  for (const char* name : {"NodeGameUnit", "NodeStaticModel"}) {
    if (const rtClass* cls = Kernel::Instance()->FindClass(CStr(name))) classes.insert(cls);
  }
  return classes;
}

// The value starts as the fallback, so a null node, or a property read that leaves the value
// untouched, gives the fallback.
int32_t IntProperty(Node* node, int32_t id, int32_t fallback) {
  int32_t value = fallback;
  if (node) node->GetProperty(id, &value);
  return value;
}

// Bounds-checked way into the model table, used by the lookups below. Mirror data can carry -1 for
// "no model"; that, a number past the end or a missing server or container gives null instead of
// an invalid index.
const GModelEntry* ModelEntry(int32_t modelNum) {
  const GameServer* server = GameServer::Instance();
  const GObjContainer* container = server ? server->GetContainer() : nullptr;
  if (!container || modelNum < 0 || modelNum >= container->m_Models.GetModelCount()) return nullptr;
  return &server->GetModel(modelNum);
}

}  // namespace

// ---- What the hint asks of the local game server ----

int32_t ServerHintFacts::Relation(int32_t belong) const {
  // With no server the answer is 2, neutral, so the hint falls back to the short form unless the
  // player has the perk for details.
  const GameServer* server = GameServer::Instance();
  return server ? server->GetRelation(m_LocalBelong, belong) : 2;
}

// Follows two links: the troop model's properties name a unit model, and that one supplies the
// flags. out is written after both have been found, so a false return leaves it untouched.
bool ServerHintFacts::TroopModel(int32_t modelNum, HintTroopModel& out) const {
  const GModelEntry* troop = ModelEntry(modelNum);
  const auto* props = troop ? dynamic_cast<const GTroopModelProperties*>(troop->Properties) : nullptr;
  const GModelEntry* unit = props ? ModelEntry(props->UnitModelNum) : nullptr;
  if (!unit || !unit->Properties) return false;
  out.name = troop->ModelName;
  out.upgradeLevels = static_cast<int32_t>(props->UpgradeLevels.size());
  // A unit model's record holds its race, group and profession bits together.
  const auto* unitProps = dynamic_cast<const GUnitModelProperties*>(unit->Properties);
  out.unitFlags = unitProps ? unitProps->m_TypeMask : static_cast<uint32_t>(unit->TypeBits);
  return true;
}

// A town model keeps its race bits in the entry itself, so no properties are needed here.
uint32_t ServerHintFacts::TownRace(int32_t modelNum) const {
  const GModelEntry* town = ModelEntry(modelNum);
  return town ? static_cast<uint32_t>(town->TypeBits) : 0u;
}

bool ServerHintFacts::LairModel(int32_t modelNum, HintLairModel& out) const {
  const GModelEntry* lair = ModelEntry(modelNum);
  const auto* props = lair ? dynamic_cast<const GLairModelProperties*>(lair->Properties) : nullptr;
  if (!props) return false;
  const GameServer* server = GameServer::Instance();
  // A lair model with a non-empty magic list counts as a mana pool; BuildLairHint() branches on
  // this.
  out.manaPool = !props->MagicList.empty();
  out.reproductTimeOut = props->ReproductTimeOut;
  out.troopKnown = server && server->GetModelNum(props->Troop) != -1;
  return true;
}

bool ServerHintFacts::ChestContent(int32_t modelNum, int32_t& resourceType, CStr& modelName) const {
  const GModelEntry* content = ModelEntry(modelNum);
  // The model must have properties before its resource type is asked for; on false both output
  // arguments keep the caller's values.
  if (!content || !content->Properties) return false;
  resourceType = model_catalog::ResourceTypeOf(modelNum);
  modelName = content->ModelName;
  return true;
}

CStrW ServerHintFacts::ObjDisplayName(int32_t objId) const {
  const GameServer* server = GameServer::Instance();
  return server ? server->GetObjDisplayName(objId) : CStrW();
}

CStrW ServerHintFacts::ModelDisplayName(const CStr& name) const {
  const GameServer* server = GameServer::Instance();
  return server ? server->GetModelDisplayName(name) : CStrW();
}

CStrW ServerHintFacts::ModelDisplayNameByNum(int32_t modelNum) const {
  const GameServer* server = GameServer::Instance();
  return server ? server->GetModelDisplayNameByNum(modelNum) : CStrW();
}

bool ServerHintFacts::OwnsPerk(int32_t perkId) const {
  // Searches the client's own list of perks, not the server's, by id. With no perks the answer is
  // false.
  return std::any_of(g_ownedPerks.begin(), g_ownedPerks.end(), [perkId](const GPerk& p) { return p.ID == perkId; });
}

// ---- The window ----

ObjectHintWnd::ObjectHintWnd(CVokaris& game, const ClientMirrors& mirrors, const HintFacts& facts,
                             const IconTable* icons)
    : m_Game(game), m_Mirrors(mirrors), m_Facts(facts), m_Icons(icons) {
  // The one-by-one rectangle is a placeholder; Place() gives the window its real size once there
  // is content.
  Create(CStrW(), kStyle, CRect(0.0f, 0.0f, 1.0f, 1.0f), 0);
  m_paneName = CStr("wnd3");
}

// A window destroyed while shown must be taken off the game's list and must give the cursor back,
// since Show(false) will no longer run for it.
ObjectHintWnd::~ObjectHintWnd() {
  if (m_Shown) {
    m_Game.HideGameWnd(this);
    m_Game.m_showCursor = 1;
  }
}

rend::TexHandle ObjectHintWnd::Icon(const char* key) const {
  return m_Icons ? m_Icons->GetTexture(CStr(key), 0) : rend::INVALID_HANDLE;
}

HintLine ObjectHintWnd::Line(int32_t key, const CStrW& text, bool fullWidth) const {
  HintLine line;
  line.text = text;
  // A negative key means a line without a picture. Its icon size is then 0, as it is when the
  // table has no such picture, and CommonIconSize() skips such lines.
  line.icon = key >= 0 ? Icon(kKeys[key]) : rend::INVALID_HANDLE;
  line.iconSize = line.icon >= 0 ? kLineIcon : 0.0f;
  line.fullWidth = fullWidth;
  return line;
}

void ObjectHintWnd::SetHeading(const char* key, const CStrW& text, float size) {
  m_Heading.text = text;
  m_Heading.icon = key ? (m_Icons ? m_Icons->GetTexture(CStr(key), 0) : rend::INVALID_HANDLE) : rend::INVALID_HANDLE;
  m_Heading.iconSize = m_Heading.icon >= 0 ? size : 0.0f;
}

// Sets both percentages to -1, which for the life percentage means "no life bar" to Measure() and
// Draw(). It leaves m_Shown alone, so Update() can clear the content each frame without hiding the
// window.
void ObjectHintWnd::Reset() {
  m_Kind = KIND_NONE;
  m_ObjId = -1;
  m_Heading = HintLine();
  m_Lines.clear();
  m_Effects.clear();
  m_LifePercent = -1;
  m_CountPercent = -1;
}

// Takes the result of a Build method, which has already run when this is called. Hiding also
// clears the content, so whatever a failed build left half filled is dropped. The game window
// calls and the cursor change happen at the switch between hidden and shown, while Activate is
// repeated on each frame that finds something.
void ObjectHintWnd::Show(bool found) {
  if (!found) {
    if (m_Shown) {
      m_Game.HideGameWnd(this);
      m_Game.m_showCursor = 1;
    }
    Reset();
    m_Shown = false;
    return;
  }
  if (!m_Shown) {
    m_Game.ShowGameWnd(this);
    m_Game.m_showCursor = 0;
  }
  m_Game.Activate(this);
  m_Shown = true;
}

void ObjectHintWnd::Update() {
  // Releasing the hint key hides the panel on the next call; nothing is picked or looked up while
  // the key is up.
  if (!m_Game.PollImpulse(kHintImpulse)) {
    Show(false);
    return;
  }
  Reset();
  const CVector2 mouse(static_cast<float>(m_Game.GetMouseX()), static_cast<float>(m_Game.GetMouseY()));
  ViewScene& scene = m_Game.GetViewScene();
  const rend::Viewport view = scene.Viewport();
  // Labels are looked up in interface units of 1024 by 768, so pixels are scaled: x 960 in a view
  // 1920 wide becomes 512. A view with no width or height keeps the raw value rather than dividing
  // by zero. The ray below uses the unscaled mouse.
  const CVector2 ui(view.Width ? mouse.x * 1024.0f / static_cast<float>(view.Width) : mouse.x,
                    view.Height ? mouse.y * 768.0f / static_cast<float>(view.Height) : mouse.y);
  // Labels come first, so a label wins over whatever stands behind it. The troop is passed on
  // directly; m_Kind and m_ObjId keep their reset values on this path.
  if (const TroopState* troop = m_Labels ? m_Labels(ui) : nullptr) {
    Show(BuildTroopHint(troop));
    return;
  }
  const CVector eye = g_viewCamera.Position();
  CVector direction;
  if (!scene.Unproject(mouse, direction)) {
    Show(false);
    return;
  }
  CVector hit;
  Node* node = scene.TraceLine(hit, eye, eye + direction * kRayLength, HintClasses(), 3, true);
  int32_t siteId = -1;
  // Has to be noted before node is filled in below: it tells whether the id will come from
  // FindSiteNode() or must be read from the node that was hit.
  const bool fromSites = !node;
  // Towns are tried before lairs, and both only when the trace hit nothing, so a unit in front of
  // a site is preferred to it.
  if (!node) node = FindSiteNode(false, eye, direction, siteId);
  if (!node) node = FindSiteNode(true, eye, direction, siteId);
  if (!node) {
    Show(false);
    return;
  }
  m_Kind = IntProperty(node, kPropClass, KIND_NONE);
  // A single unit stands for its troop: the troop id is read from the node and the kind changed,
  // so the switch below needs no case for units.
  if (m_Kind == KIND_UNIT) {
    m_ObjId = IntProperty(node, kPropTroop, -1);
    m_Kind = KIND_TROOP;
  } else if (m_Kind == KIND_TOWN) {
    m_ObjId = fromSites ? siteId : -1;
  } else if (m_Kind == KIND_LAIR && fromSites) {
    // FindSiteNode() may return a child part of the lair, so the id it matched is used instead of
    // asking the scene about that node.
    m_ObjId = siteId;
  } else {
    // Reached by chests, by lairs the trace itself hit and by kinds the switch will turn down.
    m_ObjId = scene.ServerId(node);
  }
  switch (m_Kind) {
    case KIND_TROOP:
      Show(BuildTroopHint(nullptr));
      return;
    case KIND_TOWN:
      Show(BuildTownHint());
      return;
    case KIND_LAIR:
      Show(BuildLairHint());
      return;
    case KIND_CHEST:
      Show(BuildChestHint());
      return;
    default:
      Show(false);
      return;
  }
}

namespace {

// The first descendant, depth first, whose own ray test meets the ray.
Node* HitDescendant(Node& node, const CVector& from, const CVector& direction) {
  // Children that are not nodes are skipped together with whatever hangs below them. A distance of
  // -1 means a miss. The search stops at the first hit in tree order, which need not be the
  // nearest.
  for (Object* child = node.m_firstChild; child; child = child->m_next) {
    auto* childNode = dynamic_cast<Node*>(child);
    if (!childNode) continue;
    Node* out = nullptr;
    if (childNode->IntersectRay(from, direction, &out, nullptr) != -1.0f && out) return out;
    if (Node* deeper = HitDescendant(*childNode, from, direction)) return deeper;
  }
  return nullptr;
}

}  // namespace

// Tests the ray against the towns or lairs listed in the mirrors, in list order, and returns the
// first hit rather than the nearest. id is set only on a hit, so the caller's -1 survives a miss.
Node* ObjectHintWnd::FindSiteNode(bool lairs, const CVector& from, const CVector& direction, int32_t& id) const {
  ViewScene& scene = m_Game.GetViewScene();
  std::vector<int32_t> ids;
  if (lairs) {
    ids = m_Mirrors.LairIds();
  } else {
    for (const TownPosition& town : m_Mirrors.TownPositions()) ids.push_back(town.townId);
  }
  for (int32_t entry : ids) {
    Node* node = scene.FindNode(entry);
    // A mirrored site may have no node in the scene; it is passed over.
    if (!node) continue;
    Node* out = nullptr;
    const float distance = node->IntersectRay(from, direction, &out, nullptr);
    Node* hit = nullptr;
    // A hit on the site's own node is not enough: one of its descendants must meet the ray too.
    // The descendants are also searched when the node's test reported nothing at all. If the test
    // already named another node with a valid distance, the next line takes that one.
    if ((out == node && distance != -1.0f) || !out) hit = HitDescendant(*node, from, direction);
    if (out && out != node && distance != -1.0f) hit = out;
    if (!hit) continue;
    id = entry;
    return hit;
  }
  return nullptr;
}

// Fills the heading, life bar and lines for a troop. Own and allied troops, or any troop with the
// X-ray perk, get the full figures; others show just the unit count, though the life bar is set
// for both.
bool ObjectHintWnd::BuildTroopHint(const TroopState* labelTroop) {
  const TroopState* troop = labelTroop;
  if (!troop) {
    const auto found = m_Mirrors.Troops().find(m_ObjId);
    // The troop may be gone from the mirrors while its units are still in the scene; the hint is
    // then hidden.
    if (found == m_Mirrors.Troops().end()) return false;
    troop = &found->second;
  }
  HintTroopModel model;
  const int32_t relation = m_Facts.Relation(troop->belong);
  if (!m_Facts.TroopModel(troop->modelNum, model)) return false;
  CStrW name = m_Facts.ObjDisplayName(troop->troopId);
  // The troop's own name comes first; the model's name replaces it when it is empty or the
  // server's "unknown" text.
  if (name.empty() || name == CStrW(u"Model Unknown")) name = m_Facts.ModelDisplayName(model.name);
  SetHeading(nullptr, name, 0.0f);
  // Set apart from SetHeading because the picture is found by the model's name, not by one of the
  // fixed keys.
  m_Heading.icon = m_Icons ? m_Icons->GetTexture(model.name, 0) : rend::INVALID_HANDLE;
  m_Heading.iconSize = m_Heading.icon >= 0 ? kTroopHeading : 0.0f;
  const bool civilian = (model.unitFlags & kProfCivilian) != 0;
  const bool detailed = relation == 4 || relation == 3 || m_Facts.OwnsPerk(PERK_X_RAY);
  if (detailed) {
    // Level 0 without experience is rank 0, "Recruit"; level 0 with some experience is 1,
    // "Regular"; level 2 is 3, "Elite". The check below keeps ranks outside 0 to 3 from reading a
    // wrong key, and models with a single level show no rank.
    const int32_t rank = troop->experience == 0 && troop->upgradeLevel == 0 ? 0 : troop->upgradeLevel + 1;
    if (model.upgradeLevels > 1 && rank >= 0 && rank <= 3) {
      m_Heading.text = Joined(UiString(kKeys[KEY_RECRUIT + rank]), u" ", name);
    }
    if (!civilian) {
      m_Lines.push_back(Line(KEY_AMOUNT, Pair(troop->unitCount, troop->maxUnits)));
      m_Lines.push_back(Line(KEY_LP, hud::Decimal(troop->lp)));
      m_Lines.push_back(Line(KEY_ATTACK, hud::Decimal(troop->attack)));
      m_Lines.push_back(Line(KEY_DAMAGE, hud::Decimal(troop->meanDamage)));
      m_Lines.push_back(Line(KEY_ARMOR, hud::Decimal(troop->armor)));
    }
    // Not tied to the civilian check above, so the distance depends on the range bit and a
    // positive value alone.
    if ((model.unitFlags & kProfRange) && troop->shotDist > 0) {
      m_Lines.push_back(Line(KEY_SHOT_DIST, hud::Decimal(troop->shotDist)));
    }
    if (model.unitFlags & kProfMage) {
      // The first known spell carries the picture, the following ones only their names. Empty
      // slots, marked -1, do not use it up.
      bool first = true;
      for (int16_t spell : troop->rangeMagic) {
        if (spell == -1) continue;
        m_Lines.push_back(Line(first ? KEY_MAGIC_ATTACK : -1, FirstPart(m_Facts.ModelDisplayNameByNum(spell)), true));
        first = false;
      }
    }
  } else {
    m_Lines.push_back(Line(KEY_AMOUNT, Pair(troop->unitCount, troop->maxUnits)));
  }
  // The two percentages work together in Draw(): the share of units left sets the length of the
  // bar's frame, the life share how much of it is filled.
  m_LifePercent = Percent(troop->lifeValue, troop->maxLife);
  m_CountPercent = Percent(troop->unitCount, troop->maxUnits);
  const bool debug = g_Kernel->GetEngineCfg().m_debugMode.GetInt() != 0;
  if (debug && !civilian) {
    m_Lines.push_back(Line(-1, Joined(CStrW(u"Strength"), u": ", hud::Decimal(troop->strength))));
    m_Lines.push_back(Line(-1, Joined(CStrW(u"AttackDelay"), u": ", hud::Decimal(troop->attackDelay))));
    m_Lines.push_back(Line(-1, Joined(CStrW(u"Speed"), u": ", hud::Decimal(troop->speed))));
  }
  if (debug || civilian) {
    for (const auto* page : {&troop->itemsPage0, &troop->itemsPage1}) {
      // Each page has its own array of amounts with matching slots, so the array is chosen by
      // which page the loop is on.
      const auto& amounts = page == &troop->itemsPage0 ? troop->amountsPage0 : troop->amountsPage1;
      for (std::size_t slot = 0; slot < page->size(); ++slot) {
        if ((*page)[slot] == -1) continue;
        CStrW text = FirstPart(m_Facts.ModelDisplayNameByNum((*page)[slot]));
        // An amount is added from two up: a slot with 3 reads as the name followed by "3", a
        // single item as the name alone.
        if (amounts[slot] > 1) text = Joined(text, u" ", hud::Decimal(amounts[slot]));
        m_Lines.push_back(Line(-1, text, true));
      }
    }
  }
  return true;
}

bool ObjectHintWnd::BuildTownHint() {
  const auto found = m_Mirrors.Towns().find(m_ObjId);
  if (found == m_Mirrors.Towns().end()) return false;
  const TownInfo& town = found->second;
  const uint32_t race = m_Facts.TownRace(town.modelNum);
  // The bits are tested in this order and the first match wins. A model with none of them, or an
  // unknown one, gets a heading without a picture.
  const char* key = (race & 4) ? "RaceMan" : (race & 2) ? "RaceOrc" : (race & 8) ? "RaceElf" : (race & 0x10) ? "RaceGoblin" : nullptr;
  SetHeading(key, m_Facts.ObjDisplayName(m_ObjId), kSiteHeading);
  // Without the spy perk the heading is the whole hint, and that still counts as found.
  if (!m_Facts.OwnsPerk(PERK_SPY)) return true;
  // Current and next gold, stone, food and wood, then the peasants and the army.
  const struct {
    int32_t key;
    int32_t value;
  } resources[] = {{KEY_RES_FOOD, town.resources[4]}, {KEY_RES_GOLD, town.resources[0]},
                   {KEY_RES_WOOD, town.resources[6]}, {KEY_RES_STONE, town.resources[2]}};
  for (const auto& resource : resources) {
    HintLine line = Line(resource.key, hud::Decimal(resource.value));
    // Larger than the usual line picture. CommonIconSize() takes the first size it meets, so this
    // also sets the row height for the two lines below.
    line.iconSize = line.icon >= 0 ? kTownLineIcon : 0.0f;
    m_Lines.push_back(line);
  }
  m_Lines.push_back(Line(-1, Joined(UiString("army"), u" ", hud::Decimal(town.values[1])), true));
  m_Lines.push_back(Line(-1, Joined(UiString("peasants"), u" ", hud::Decimal(town.values[0])), true));
  return true;
}

bool ObjectHintWnd::BuildLairHint() {
  const auto found = m_Mirrors.Lairs().find(m_ObjId);
  if (found == m_Mirrors.Lairs().end()) return false;
  HintLairModel model;
  if (!m_Facts.LairModel(found->second.modelNum, model)) return false;
  // Mana pools are stored among the lairs, so the model decides which of the two hints is built.
  if (model.manaPool) return BuildManaPoolHint();
  const LairInfo& lair = found->second;
  SetHeading("Lair", m_Facts.ObjDisplayName(m_ObjId), kSiteHeading);
  if (lair.troopModelNum != -1) m_Lines.push_back(Line(-1, m_Facts.ModelDisplayNameByNum(lair.troopModelNum), true));
  if (!m_Facts.OwnsPerk(PERK_LAIR_EXPERT)) return true;
  const int32_t total = hud::Whole(model.reproductTimeOut);
  // Time left, held between 0 and the total: 45 of 60 gone shows "15/60", 75 gone shows "0/60".
  // The upper bound is itself kept from going below 0, since std::clamp needs its limits in order.
  const int32_t left = std::clamp(total - static_cast<int16_t>(lair.values[6]), 0, std::max(total, 0));
  m_Lines.push_back(Line(KEY_AMOUNT, Pair(lair.values[4], lair.values[5])));
  m_Lines.push_back(Line(KEY_FIGHTERS, Pair(lair.values[0], lair.values[1])));
  m_Lines.push_back(Line(KEY_DEFENDERS, Pair(lair.values[2], lair.values[3])));
  m_Lines.push_back(Line(KEY_TIME, Pair(left, total)));
  return true;
}

bool ObjectHintWnd::BuildManaPoolHint() {
  const auto found = m_Mirrors.Lairs().find(m_ObjId);
  // Looked up again rather than passed in, so the method also works when called on its own with
  // m_ObjId set.
  if (found == m_Mirrors.Lairs().end()) return false;
  HintLairModel model;
  if (!m_Facts.LairModel(found->second.modelNum, model)) return false;
  SetHeading("Manapool", m_Facts.ObjDisplayName(m_ObjId), kSiteHeading);
  if (m_Facts.OwnsPerk(PERK_NODE_MASTER) && model.troopKnown) {
    m_Lines.push_back(Line(KEY_DEFENDERS, Pair(found->second.values[2], found->second.values[3])));
  }
  return true;
}

bool ObjectHintWnd::BuildChestHint() {
  const auto found = m_Mirrors.Chests().find(m_ObjId);
  if (found == m_Mirrors.Chests().end()) return false;
  int32_t type = -1;
  CStr modelName;
  if (!m_Facts.ChestContent(found->second.modelNum, type, modelName)) return false;
  const CStrW name = m_Facts.ModelDisplayNameByNum(found->second.modelNum);
  // An item shows its own picture, found by model name, and no amount.
  if (type == 5) {
    m_Heading.text = name;
    m_Heading.icon = m_Icons ? m_Icons->GetTexture(modelName, 0) : rend::INVALID_HANDLE;
    m_Heading.iconSize = kSiteHeading;
    return true;
  }
  // Indexed by resource type. The order differs from the IconKey list, so the two must not be
  // swapped for one another. Types outside 0 to 3 get the "Chest" picture.
  const char* keys[] = {"ResGold", "ResStone", "ResFood", "ResWood"};
  CStrW amount;
  amount.Format(u"(%d)", static_cast<int32_t>(found->second.state));
  SetHeading(type >= 0 && type < 4 ? keys[type] : "Chest", Joined(name, u"", amount), kSiteHeading);
  return true;
}

// ---- Layout and drawing ----

int32_t ObjectHintWnd::Columns() const { return m_Lines.size() < 2 ? static_cast<int32_t>(m_Lines.size()) : 2; }

// One picture size serves the whole panel: that of the first line that has a picture, or 16 when
// none has. Row height and text offset in Measure() and Draw() rest on it.
float ObjectHintWnd::CommonIconSize() const {
  for (const HintLine& line : m_Lines) {
    if (line.iconSize != 0.0f) return line.iconSize;
  }
  return kLineIcon;
}

std::vector<ObjectHintWnd::Cell> ObjectHintWnd::PlaceLines() const {
  std::vector<Cell> cells;
  // n counts half-width places; an even n opens a new row and n % c gives the column. With two
  // columns, three half-width lines land at (0,0), (1,0) and (0,1).
  const int32_t c = std::max(Columns(), 1);
  int32_t n = 0, row = -1;
  for (const HintLine& line : m_Lines) {
    if (line.fullWidth) {
      ++row;
      cells.push_back({0, row});
      // The next half-width line starts a row of its own rather than sharing this one.
      n += c + (n + c) % 2;
      continue;
    }
    if (n % 2 == 0) ++row;
    cells.push_back({n % c, row});
    ++n;
  }
  return cells;
}

CVector2 ObjectHintWnd::Measure() const {
  const int32_t c = Columns();
  int32_t rows = 0;
  float half = 0.0f, full = 0.0f;
  for (std::size_t i = 0; i < m_Lines.size(); ++i) {
    if (m_Lines[i].fullWidth || i % 2 == 0) ++rows;
    const float width = TextSize(m_Lines[i].text, kLineFont, 0).x;
    (m_Lines[i].fullWidth ? full : half) = std::max(m_Lines[i].fullWidth ? full : half, width);
  }
  const float s = CommonIconSize();
  const float hs = m_Heading.iconSize;
  const float gap = hs != 0.0f ? kIconGap : 0.0f;
  const CVector2 heading = TextSize(m_Heading.text, kHeadingFont, 2);
  const float effects = static_cast<float>(m_Effects.size());
  // The widest of four needs wins: the heading, the row of effect pictures, the columns and the
  // full-width lines. For two columns with pictures of 16 and a widest text of 60 the third is (5
  // + 16 + 60) * 2 + 15 * 3 = 207.
  const float width = std::max({heading.x + hs + 2.0f * kMargin + gap, 2.0f * kMargin + kEffectSide * effects,
                                (kIconGap + s + half) * c + kMargin * (c + 1), 2.0f * kMargin + kIconGap + s + full});
  const float height = std::max(heading.y, hs) + (m_LifePercent != -1 ? kLifeBarHeight + kIconGap : 0.0f) +
                       (m_Effects.empty() ? 0.0f : kEffectSide + kIconGap) + kRowGap * static_cast<float>(rows - 1) +
                       s * static_cast<float>(rows) + 2.0f * kMargin;
  return CVector2(width, height);
}

bool ObjectHintWnd::Place() {
  const CVector2 size = Measure();
  // Written as a negated comparison so that a size that is not a number is refused as well.
  if (!(size.x > 0.0f) || !(size.y > 0.0f)) return false;
  const rend::Viewport view = m_Game.GetViewScene().Viewport();
  float x = static_cast<float>(m_Game.GetMouseX()), y = static_cast<float>(m_Game.GetMouseY());
  if (view.Width) x = x * 1024.0f / static_cast<float>(view.Width);
  if (view.Height) y = y * 768.0f / static_cast<float>(view.Height);
  // Shifts the panel back by its overhang: 200 wide at x 900 would end at 1100, so x becomes 824.
  // The left and top edges are not checked, so a panel larger than the screen starts at a negative
  // position.
  if (x + size.x > 1024.0f) x = 1024.0f - size.x;
  if (y + size.y > 768.0f) y = 768.0f - size.y;
  SetRect(CRect(x, y, x + size.x, y + size.y));
  return true;
}

// The station asks for the window's rectangle right after this; the panel takes its size and
// place here so that the frame drawn is the one measured.
int ObjectHintWnd::Update(uint32_t time, uint32_t elapsed) {
  Place();
  return Wnd::Update(time, elapsed);
}

uint32_t ObjectHintWnd::Draw(const DrawContext& ctx) {
  // Placed again before painting, so the rectangle fits the content and mouse position of this
  // moment even if they changed since the window's update.
  if (!Place()) return 1;
  const CVector2 size(m_rect.w, m_rect.h);
  const DrawContext& here = ctx;
  PaintBackground(here, 0);
  GfxServer* server = GetGfxServer();
  if (!server) return 1;
  const float hs = m_Heading.iconSize;
  const float gap = hs != 0.0f ? kIconGap : 0.0f;
  const CVector2 heading = TextSize(m_Heading.text, kHeadingFont, 2);
  if (m_Heading.icon >= 0) server->DrawImage(here, CRect(kMargin, kMargin, kMargin + hs, kMargin + hs), kWhite, m_Heading.icon);
  server->DrawText(here, CVector2(kMargin + hs + gap, kMargin + (hs > heading.y ? (hs - heading.y) / 2.0f : 0.0f)),
                   Joined(CStrW(u"@ffffffff"), u"", m_Heading.text), kHeadingFont, 2, false, false);
  float top = kMargin + (m_Heading.icon >= 0 ? hs : heading.y) + kIconGap;
  if (m_LifePercent != -1) {
    m_LifePercent = std::clamp(m_LifePercent, 0, 100);
    // In a panel 230 wide the inner width is 200. With half the units left the frame is 100 long,
    // and with 40 percent life the fill is 40 long and yellow. Green needs more than 50 percent,
    // yellow more than 25, and the rest is red.
    const float full = (size.x - 2.0f * kMargin) * static_cast<float>(m_CountPercent) / 100.0f;
    const uint32_t colour = m_LifePercent > 50 ? 0xff00ff00u : m_LifePercent > 25 ? 0xffffff00u : 0xffff0000u;
    const float life = full * static_cast<float>(m_LifePercent) / 100.0f;
    server->FillRect(here, CRect(kMargin, top, kMargin + life, top + kLifeBarHeight), colour);
    server->DrawFrame(here, CRect(kMargin, top, kMargin + full, top + kLifeBarHeight), 0, 6, CStr("wnd3"), 0);
    top += kLifeBarHeight + kIconGap;
  }
  for (std::size_t k = 0; k < m_Effects.size(); ++k) {
    const int32_t code = m_Effects[k];
    const char* key = code == -2 ? "Poisoned" : code == -3 ? "Frozen" : code == -4 ? "Slowed" : nullptr;
    const rend::TexHandle icon = key ? Icon(key) : rend::INVALID_HANDLE;
    // The position follows the index, so a code without a picture leaves its place empty instead
    // of moving the others up.
    const float left = kMargin + kEffectSide * static_cast<float>(k);
    if (icon >= 0) server->DrawImage(here, CRect(left, top, left + kEffectSide, top + kEffectSide), kWhite, icon);
  }
  const float linesTop = m_Effects.empty() ? top : top + kIconGap + kEffectSide;
  const float s = CommonIconSize();
  const float column = size.x / static_cast<float>(std::max(Columns(), 1));
  const std::vector<Cell> cells = PlaceLines();
  for (std::size_t i = 0; i < m_Lines.size(); ++i) {
    const float cx = static_cast<float>(cells[i].column) * column + kMargin;
    const float cy = linesTop + static_cast<float>(cells[i].row) * (kRowGap + s);
    // The picture is drawn at the common size whatever the line's own size. The text starts after
    // that space even on lines without a picture, so texts in a column line up, and it is centred
    // on the row's height.
    if (m_Lines[i].icon >= 0) server->DrawImage(here, CRect(cx, cy, cx + s, cy + s), kWhite, m_Lines[i].icon);
    const float textHeight = TextSize(m_Lines[i].text, kLineFont, 0).y;
    server->DrawText(here, CVector2(cx + kIconGap + s, cy + (s - textHeight) / 2.0f),
                     Joined(CStrW(u"@ffffffff"), u"", m_Lines[i].text), kLineFont, 0, false, false);
  }
  return 1;
}
