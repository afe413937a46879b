// The troop labels, the troop command panel and the troop inventory on the client's game view:
// the troops come as the server's records through the client's dispatch, the models from a
// small table of the game's, the dialogs from the sample data, and the commands the windows
// post are read back from the local transport.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Server/gameserver/GActionProperties.h"
#include "Server/gameserver/GModelTable.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/sites/GChestModelProperties.h"
#include "Server/units/GTroopModelProperties.h"
#include "Server/units/GUnitModelProperties.h"
#include "core/FileSystem.h"
#include "support/EngineTest.h"
#include "viskor/client/GameViewTest.h"
#include "viskor/ui_game/GameWindows.h"
#include "viskor/ui_game/InvSlotWnd.h"
#include "viskor/ui_game/InvWnd.h"
#include "viskor/ui_game/TroopInfo.h"
#include "viskor/ui_game/TroopCommands.h"
#include "viskor/ui_game/TroopLabel.h"

namespace {

using client_tests::GameViewTest;
using client_tests::Record;
using client_tests::SentCommand;

// What the message boxes answer, and how often they were asked.
int g_answer = 1;
int g_asked = 0;
// Given to CreateTroopWindows in place of a real message box. It returns at once, so a command
// that asks has finished, sent or not, by the time OnCommand returns.
int Answer(const CStrW&, const CStrW&, int32_t) {
  ++g_asked;
  return g_answer;
}

// The values double as positions in the model table: Add checks that AddModel hands out the same
// number, so SetUp has to add the models in this order.
enum Model : int32_t { SWORD = 0, SWORDS = 1, MAGE = 2, MAGES = 3, STONE = 4, BREAD = 5 };

// The test's game root with the sample dialogs, seen by the engine's file system.
class DialogRoot {
 public:
  // Points the kernel at this object's own file system, copies the sample dialogs into the
  // temporary root and makes that root the current directory. Relative paths used by the engine
  // and by the tests then resolve to the copies.
  DialogRoot() {
    m_previous = g_Kernel->m_fileSystem;
    g_Kernel->m_fileSystem = &m_fileSystem;
    for (const char* file : {"TroopInfo.xml", "InvWnd.xml"}) {
      const std::string path = std::string("data/if/dialogs/") + file;
      m_root.Write(path, testing_support::ReadFile(std::string(VISKORD_SOURCE_DIR) + "/" + path));
    }
    m_root.Write("data/if/diz/unit_diz.xml",
                 "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<unit_description>\n"
                 "  <Item id=\"Swords\" diz=\"Men with swords\" />\n</unit_description>\n");
    m_previousDirectory = std::filesystem::current_path();
    std::filesystem::current_path(m_root.Path());
    // The path is relative, so it means the temporary root's data directory only after the change
    // of directory above.
    m_fileSystem.AddDirectory("data", "*.*");
  }
  // Both settings are restored in the body, before the members are destroyed. Otherwise the kernel
  // would hold a pointer to a dead m_fileSystem, and the process would still stand in the
  // directory m_root manages.
  ~DialogRoot() {
    g_Kernel->m_fileSystem = m_previous;
    std::filesystem::current_path(m_previousDirectory);
  }

 private:
  // Declared before m_fileSystem and so destroyed after it: the directory outlives the file system
  // that reads from it.
  testing_support::TempDir m_root;
  FileSystem m_fileSystem;
  FileSystem* m_previous = nullptr;
  std::filesystem::path m_previousDirectory;
};

// The fixture of the troop windows. A test feeds records in with Troop and Repository, lets the
// view or a window take them over with GatherSelection or Refresh, and reads the posted commands
// with Sent. Sent also empties the queue, so a bare call to it discards whatever the preparation
// posted.
class TroopHud : public GameViewTest {
 protected:
  void SetUp() override {
    GObjContainer::SetInstance(&m_container);
    AddUnit("Sword", SWORD, 0);
    AddTroop("Swords", SWORDS, SWORD);
    AddUnit("Mage", MAGE, 0x80000);
    AddTroop("Mages", MAGES, MAGE);
    AddItem("Stone", STONE, RT_ARTIFACT);
    AddItem("Bread", BREAD, RT_POTION);
    m_game.SetInGameWindows(&m_windows);
    m_windows.CreateTroopWindows(nullptr, &Answer);
    // These are globals shared by every test in the process, so a test that changes the answer or
    // leaves a drag open must not affect the next one.
    g_answer = 1;
    g_asked = 0;
    DraggedSlot = -1;
  }
  // Undoes SetUp in reverse: the windows go while they are still registered with the game and the
  // models are still reachable, then both registrations are cleared. The two flags are globals
  // that a test or the panel may have left set.
  void TearDown() override {
    m_windows.DestroyTroopWindows();
    m_game.SetInGameWindows(nullptr);
    GObjContainer::SetInstance(nullptr);
    m_MergeAllowed = 0;
    m_TroopPanelShown = 0;
  }

  // The figures are the model's base values. Troop reports slightly different ones, and the
  // inventory test checks the differences shown between the two.
  void AddUnit(const char* name, int32_t num, uint32_t professions) {
    auto* unit = new GUnitModelProperties();
    unit->m_TypeMask = professions;
    unit->m_props.front().Attack = 10.0f;
    unit->m_props.front().Armor = 14.0f;
    unit->m_props.front().MeleeDamage[0] = 4.0f;
    unit->m_props.front().MeleeDamage[1] = 7.0f;
    Add(name, num, "GUnit", unit);
  }
  // The unit is referred to by its number in the model table, so SetUp adds each unit just before
  // the troop made of it.
  void AddTroop(const char* name, int32_t num, int32_t unit) {
    auto* troop = new GTroopModelProperties();
    troop->UnitModelNum = unit;
    troop->UpgradeLevels = {0, 100, 300};
    Add(name, num, "GTroop", troop);
  }
  void AddItem(const char* name, int32_t num, int32_t kind) {
    auto* item = new GChestModelProperties();
    item->ResourceType = kind;
    auto action = std::make_unique<GActionProperties>();
    action->AllTargets = true;
    item->Action.push_back(std::move(action));
    Add(name, num, "GChest", item);
  }
  // Registers a model under one number in two places: the container holds its properties, m_data
  // its name. If the numbers disagree, the assertion leaves this helper before the name is
  // registered, and the test goes on as failed.
  void Add(const char* name, int32_t num, const char* cls, GModelProperties* properties) {
    GModelEntry entry;
    entry.ModelName = CStr(name);
    entry.Class = CStr(cls);
    entry.Properties = properties;
    ASSERT_EQ(m_container.m_Models.AddModel(entry), num);
    m_data.models[num] = name;
  }

  // An own troop of the model, its life, units and selection, as the server reports it.
  CTroopInfoPacket Troop(int32_t id, int32_t model = SWORDS, bool selected = false, int16_t strength = 10) {
    // Two records go out, the description first and the life second. The first is returned so that
    // a test can change a field and send it again without filling in the rest.
    auto info = Record<CTroopInfoPacket>(SRV_CMD_TROOPINFO, id);
    info.ModelNum = model;
    info.Belong = kOwn;
    info.Strength = strength;
    info.FullAmount = 8;
    info.MaxHp = 100;
    // Bit 0 carries the selection. GatherSelection and the label clicks go by this reported state,
    // not by what the client has asked for.
    info.StateBits = static_cast<uint8_t>(0x80 | (selected ? 1 : 0));
    // A price of -1 means none is offered: the Buy caption then stays as the dialog has it, while
    // a price of 150 adds "|150" to it.
    info.UpgradePrice = -1;
    info.UnitPrice = -1;
    info.Attack = 12;
    info.Armor = 14;
    info.MeanDamage = 3;
    // Empty spell places need -1, because 0 is a valid model number, that of SWORD.
    for (int16_t& magic : info.RangeMagic) magic = -1;
    FromServer(info);
    auto life = Record<CTroopLifePacket>(SRV_CMD_TROOPLIFE, id);
    life.Units = 6;
    life.TotalHp = 30;
    life.TtlPercent = 255;
    FromServer(life);
    return info;
  }
  const TroopState& State(int32_t id) { return m_game.GetMirrors().Troops().at(id); }
  // For tests that expect the label to exist. Those that expect it gone call FindTroopLabel
  // themselves and compare with null.
  TroopLabel& Label(int32_t id) {
    TroopLabel* label = m_windows.FindTroopLabel(id);
    EXPECT_NE(label, nullptr) << id;
    return *label;
  }
  // Sends one page of eight places, filling the rest with model -1 (no item) and amount 0: {BREAD,
  // -1, 999} with {5} goes out as 5, -1, 999, -1... with amounts 5, 0, 0... Page 1 is what the
  // troop has equipped and its place i is inventory slot i; page 0 is the bag and its place i is
  // slot 8 + i.
  void Repository(int32_t id, uint8_t page, std::vector<int16_t> models, std::vector<int16_t> amounts) {
    auto packet = Record<CRepositoryPacket>(SRV_CMD_REPOSITORY, id);
    packet.Page = page;
    for (int i = 0; i < 8; ++i) {
      packet.Models[i] = i < static_cast<int>(models.size()) ? models[i] : -1;
      packet.Amounts[i] = i < static_cast<int>(amounts.size()) ? amounts[i] : 0;
    }
    FromServer(packet);
  }
  // Takes the commands out of the queue as Sent does, so two calls in a row give two separate
  // batches.
  std::vector<uint8_t> Commands() {
    std::vector<uint8_t> commands;
    for (const SentCommand& c : Sent()) commands.push_back(c.Command);
    return commands;
  }
  static std::u16string Caption(const Wnd& parent, const char* child) {
    const Wnd* wnd = parent.FindChildByName(CStr(child));
    EXPECT_NE(wnd, nullptr) << child;
    return wnd ? wnd->GetCaption().c_str() : u"";
  }
  // The inventory on the troop, refreshed as its draw refreshes it.
  InvWnd& Inventory(int32_t id) {
    // The window is given the mirror's own state. Records that arrive later therefore show after
    // another Refresh, with no second ShowTroop.
    InvWnd& inventory = *m_windows.GetInventory();
    EXPECT_EQ(inventory.ShowTroop(&State(id)), 1);
    EXPECT_TRUE(inventory.Refresh());
    return inventory;
  }
  // A press on the slot, a move to the point and a release there, in the window's coordinates.
  void Drag(InvWnd& inventory, int32_t slot, const CVector2& to) {
    // The press goes in twice, as the same point in two coordinate systems: (2, 2) for the slot
    // itself, and the slot's origin plus 2 for the window. The move and the release go to the
    // window alone. The item keeps the grab offset, so moving to x = 300 puts its left edge at
    // 298.
    InvSlotWnd* wnd = inventory.GetSlot(slot);
    ASSERT_NE(wnd, nullptr) << slot;
    const CVector2 grab(wnd->m_rect.x + 2.0f, wnd->m_rect.y + 2.0f);
    wnd->OnLButton(1, CVector2(2.0f, 2.0f));
    inventory.OnLButton(1, grab);
    inventory.OnMouseMove(to, CVector2());
    inventory.OnLButton(0, to);
  }
  static CVector2 Middle(const Wnd& area) {
    return CVector2(area.m_rect.x + area.m_rect.w / 2.0f, area.m_rect.y + area.m_rect.h / 2.0f);
  }

  // First of the fixture's members, so the sample files are in place before SetUp creates the
  // windows and stay until m_windows is destroyed.
  DialogRoot m_dialogs;
  GObjContainer m_container;
  GameWindows m_windows{m_game};
};

// On a 1024 by 768 view a cell is 51 by 64 with a gap of 6, so the steps are 57 and 70. The first
// label stands at x = 807, y = 698 and the eleventh at x = 237; the twelfth returns to x = 807 one
// row up, at y = 628.
TEST_F(TroopHud, TwelveTroopsFillTheBottomRowFromTheRightAndStartASecondRow) {
  for (int32_t id = 1; id <= 12; ++id) Troop(100 + id);
  m_game.GatherSelection();
  for (int32_t k = 0; k < 12; ++k) {
    SCOPED_TRACE(k);
    const CRect& rect = Label(101 + k).m_rect;
    EXPECT_FLOAT_EQ(rect.w, 51.0f);
    EXPECT_FLOAT_EQ(rect.h, 64.0f);
    EXPECT_FLOAT_EQ(rect.x, 1024.0f - 160.0f - 51.0f - 6.0f - 57.0f * static_cast<float>(k % 11));
    EXPECT_FLOAT_EQ(rect.y, 768.0f - 6.0f - 64.0f - 70.0f * static_cast<float>(k / 11));
  }
  // The height goes by rows started, 70 each plus 10: eleven labels fit one row and give 80,
  // twelve need two and give 150.
  EXPECT_FLOAT_EQ(Label(101).GetGridHeight(12), 150.0f);
  EXPECT_FLOAT_EQ(Label(101).GetGridHeight(11), 80.0f);
}

// Clear empties the mirrors without a destroy record for each troop. The label of troop 3 must
// still go, and troop 4 must take the first cell, where troop 3 stood, not its former second one.
TEST_F(TroopHud, LabelsGoWithTheLevelsMirrors) {
  Troop(3);
  Troop(4);
  m_game.GetMirrors().Clear();
  Troop(4);
  m_game.GatherSelection();
  EXPECT_EQ(m_windows.FindTroopLabel(3), nullptr);
  ASSERT_NE(m_windows.FindTroopLabel(4), nullptr);
  EXPECT_FLOAT_EQ(Label(4).m_rect.x, 1024.0f - 160.0f - 51.0f - 6.0f) << "the first cell";
}

TEST_F(TroopHud, TheSelectionIsReadFromTheLabelsInAscendingIds) {
  Troop(9, SWORDS, true);
  Troop(3, SWORDS, false);
  Troop(5, SWORDS, true);
  // A stale entry shows that GatherSelection replaces the list instead of adding to it. Troop 9 is
  // reported before troop 5, so the ascending result doesn't come from the order of arrival.
  SelectedTroops = {42};
  m_game.GatherSelection();
  EXPECT_EQ(SelectedTroops, (std::vector<int32_t>{5, 9}));
}

TEST_F(TroopHud, BarsShowLifeAndProgressAndNeverANumberOfNothing) {
  struct Case {
    int32_t life, maxLife, percent;
    uint32_t colour;
  };
  // The edges of the bar: 25 percent is still yellow and 24 is red; 200 of 100 is held at 100; a
  // maximum of 0 gives 0 percent instead of a division by zero, whatever the life value.
  const Case cases[] = {{30, 100, 30, 0xffffff00}, {25, 100, 25, 0xffffff00}, {24, 100, 24, 0xffff0000},
                        {200, 100, 100, 0xff00ff00}, {50, 0, 0, 0xffff0000}, {0, 0, 0, 0xffff0000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.life * 1000 + c.maxLife);
    TroopState troop;
    troop.lifeValue = c.life;
    troop.maxLife = c.maxLife;
    const TroopLabelBar bar = TroopLabel::LifeBar(troop);
    EXPECT_EQ(bar.percent, c.percent);
    EXPECT_EQ(bar.colour, c.colour);
  }
  Troop(7);
  // A copy, so the values tried below don't alter the mirror the label belongs to.
  TroopState troop = State(7);
  troop.experience = 150;
  troop.nextUpgradeExperience = 300;
  // With -1 no unit is under way and the bar shows experience, here 150 of 300, or 50 percent, in
  // white. From 0 up this value takes the bar over in its own colour, as the 40 below does.
  troop.firstUnitPercent = -1;
  EXPECT_EQ(Label(7).SecondBar(troop).percent, 50);
  EXPECT_EQ(Label(7).SecondBar(troop).colour, 0xffffffffu);
  troop.nextUpgradeExperience = 0;
  troop.experience = 0;
  EXPECT_EQ(Label(7).SecondBar(troop).percent, 0) << "no threshold to measure from";
  troop.firstUnitPercent = 40;
  EXPECT_EQ(Label(7).SecondBar(troop).percent, 40);
  EXPECT_EQ(Label(7).SecondBar(troop).colour, 0xff0000ffu);
  // Marks in two columns from the top: unit 2 under unit 0, unit 1 beside it.
  const CRect first = Label(7).LifeMarkRect(0), second = Label(7).LifeMarkRect(1), third = Label(7).LifeMarkRect(2);
  EXPECT_FLOAT_EQ(first.x + first.w, 51.0f - 12.0f);
  EXPECT_FLOAT_EQ(first.y, 13.0f + 3.0f);
  EXPECT_FLOAT_EQ(second.x, first.x + 6.0f);
  EXPECT_FLOAT_EQ(third.y, first.y + 6.0f);
}

TEST_F(TroopHud, ALabelClickSelectsAddsOrDeselectsAndARightClickFollows) {
  Troop(4, SWORDS, true);
  Troop(6, SWORDS, false);
  Sent();
  Label(6).OnLButton(1, CVector2(5.0f, 5.0f));
  Label(6).OnLButton(0, CVector2(5.0f, 5.0f));
  // The server hasn't answered the first click with a record, so troop 6 still counts as
  // unselected and the modified click adds it. Troop 4 is reported as selected, so the same click
  // takes it out.
  m_game.SetImpulseState(troop_hud::kImpulseModifier, 1, 0, 0);
  Label(6).OnLButton(1, CVector2(5.0f, 5.0f));
  Label(4).OnLButton(1, CVector2(5.0f, 5.0f));
  m_game.ClearImpulse(troop_hud::kImpulseModifier);
  const std::vector<SentCommand> sent = Sent();
  // Three commands for five mouse events: the release after the first press posts nothing.
  ASSERT_EQ(sent.size(), 3u);
  const uint8_t expected[] = {CNT_CMD_SELECTUNIT, CNT_CMD_ADDSELECTUNIT, CNT_CMD_DESELECT_ONEUNIT};
  const int32_t troops[] = {6, 6, 4};
  for (size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i].Command, expected[i]) << i;
    EXPECT_EQ(sent[i].Param1, troops[i]) << i;
    // The troop travels in Param1, not as the object the command is addressed to.
    EXPECT_EQ(sent[i].ObjID, -1);
  }
  Label(6).OnRButton(1, CVector2(5.0f, 5.0f));
  EXPECT_EQ(m_FollowedTroop, 6);
  EXPECT_EQ(GameMode, GS_FOLLOW);
}

TEST_F(TroopHud, WhileASpellIsAimedTheLabelNamesItsTroopAndAClickCasts) {
  Troop(4);
  Troop(6);
  Sent();
  // The aim is set up by hand through the globals. While it lasts, moving over a label announces
  // its troop together with the spell, and a spell of -1 takes the announcement back.
  CommandState = CS_SPELL;
  m_SpellId = STONE;
  Label(4).OnMouseMove(CVector2(5.0f, 5.0f), CVector2());
  Label(6).OnMouseMove(CVector2(5.0f, 5.0f), CVector2());
  std::vector<SentCommand> sent = Sent();
  // One announcement for troop 4, then its withdrawal and the announcement for troop 6. The
  // withdrawal has to come first, so that two troops are not announced at the same time.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].Param1, 4);
  EXPECT_EQ(sent[0].Param2, STONE);
  EXPECT_EQ(sent[1].Param1, 4) << "the previous troop is withdrawn";
  EXPECT_EQ(sent[1].Param2, -1);
  EXPECT_EQ(sent[2].Param1, 6);
  EXPECT_EQ(m_game.GetViewState().hoveredLabelTroop, 6);
  Label(6).OnLButton(1, CVector2(5.0f, 5.0f));
  sent = Sent();
  // The pick handler completed the aim (the cast itself needs the game server's spell model)
  // and withdrew the announcement over the label's troop.
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().Command, CNT_CMD_OVERROLLUNIT);
  EXPECT_EQ(sent.back().Param1, 6);
  EXPECT_EQ(sent.back().Param2, -1);
  EXPECT_EQ(CommandState, CS_NONE);
}

// With nothing selected the panel holds troop -1, hides the portrait and disables its order
// buttons. With strengths 50, 50 and 20 for troops 3, 8 and 9 it takes 8: an equal strength
// replaces the earlier choice, where a strict comparison in ascending ids would stay at 3.
TEST_F(TroopHud, ThePanelShowsTheStrongestSelectedTroopTheLaterOneOnATie) {
  TroopInfo& panel = *m_windows.GetTroopPanel();
  m_game.GatherSelection();
  EXPECT_EQ(panel.GetTroopId(), -1);
  EXPECT_FALSE(panel.FindChildByName(CStr("Portrait"))->HasStyle(WND_VISIBLE));
  for (const char* button : {"Disband", "Move", "Stop", "Attack"}) {
    EXPECT_TRUE(panel.FindChildByName(CStr(button))->HasStyle(WND_DISABLED)) << button;
  }
  Troop(3, SWORDS, true, 50);
  Troop(8, SWORDS, true, 50);
  Troop(9, SWORDS, true, 20);
  m_game.GatherSelection();
  EXPECT_EQ(panel.GetTroopId(), 8);
  EXPECT_TRUE(panel.FindChildByName(CStr("Weapon"))->HasStyle(WND_VISIBLE));
  EXPECT_FALSE(panel.FindChildByName(CStr("Spell0"))->HasStyle(WND_VISIBLE));
  EXPECT_FALSE(panel.FindChildByName(CStr("Disband"))->HasStyle(WND_DISABLED));
}

TEST_F(TroopHud, AMageTroopShowsItsSpellsAndTheCurrentOneLooksNormal) {
  auto info = Record<CTroopInfoPacket>(SRV_CMD_TROOPINFO, 5);
  info.ModelNum = MAGES;
  info.Belong = kOwn;
  info.StateBits = 1;
  info.RangeMagic[0] = STONE;
  info.RangeMagic[1] = -1;
  info.RangeMagic[2] = BREAD;
  // CurMagic is a place in RangeMagic, not a model number: place 2 holds BREAD, which is model 5.
  // That spell is drawn with colour 0 and the others with 3. Place 1 is -1, so its picture stays
  // hidden without the later ones moving up.
  info.CurMagic = 2;
  FromServer(info);
  m_game.GatherSelection();
  const TroopInfo& panel = *m_windows.GetTroopPanel();
  const auto shown = [&panel](const char* name) { return panel.FindChildByName(CStr(name))->HasStyle(WND_VISIBLE); };
  EXPECT_TRUE(shown("Spell0") && shown("Spell2") && shown("Separator0"));
  EXPECT_FALSE(shown("Spell1") || shown("Weapon"));
  EXPECT_EQ(panel.FindChildByName(CStr("Spell2"))->m_color, 0);
  EXPECT_EQ(panel.FindChildByName(CStr("Spell0"))->m_color, 3);
}

TEST_F(TroopHud, ThePanelsButtonsDoWhatTheirKeysDo) {
  Troop(3, SWORDS, true);
  m_game.GatherSelection();
  // One troop alone gives no merge; the button's path is what this case is about.
  m_MergeAllowed = 1;
  struct Case {
    int32_t param;
    bool modifier;
    int32_t impulse;  // -1: the button fires none
    int32_t orderState;
    std::vector<uint8_t> sent;
  };
  // The held modifier turns Stop into holding position (impulse 51 to 52) and Move into
  // attack-move (53 to 54). Attack and Move send nothing yet: they set CommandState and wait for a
  // target. The spell button has no impulse and sends its command directly.
  const Case cases[] = {
      {TroopInfo::CMD_STOP, false, 51, CS_NONE, {CNT_CMD_IF_STOP}},
      {TroopInfo::CMD_STOP, true, 52, CS_NONE, {CNT_CMD_IF_HOLDPOSITION}},
      {TroopInfo::CMD_ATTACK, false, 50, CS_ATTACK, {}},
      {TroopInfo::CMD_MOVE, false, 53, CS_MOVE, {}},
      {TroopInfo::CMD_MOVE, true, 54, CS_ATTACKMOVE, {}},
      {TroopInfo::CMD_MERGE, false, 37, CS_NONE, {CNT_CMD_MERGETROOPS}},
      {TroopInfo::CMD_FIRST_SPELL + 1, false, -1, CS_NONE, {CNT_CMD_TROOP_SELECTSPELL}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.param * 10 + c.modifier);
    CommandState = CS_NONE;
    if (c.modifier) m_game.SetImpulseState(troop_hud::kImpulseModifier, 1, 0, 0);
    // Emptied after the modifier is set, so that what is counted comes from the button alone.
    Sent();
    m_windows.GetTroopPanel()->OnCommand(nullptr, c.param, c.param);
    if (c.impulse != -1) {
      EXPECT_EQ(m_game.PollImpulse(c.impulse), 0) << "the impulse is left released";
    }
    // The modifier is released before the key's turn: impulse 54 by itself must give the
    // attack-move.
    m_game.ClearImpulse(troop_hud::kImpulseModifier);
    EXPECT_EQ(Commands(), c.sent);
    EXPECT_EQ(CommandState, c.orderState);
    // The key does the same.
    if (c.impulse == -1) continue;
    // The button left its order state behind. Without the reset the key would pass even if it did
    // nothing.
    CommandState = CS_NONE;
    m_game.SetImpulseState(c.impulse, 1, 0, 0);
    m_game.ClearImpulse(c.impulse);
    EXPECT_EQ(Commands(), c.sent);
    EXPECT_EQ(CommandState, c.orderState);
  }
}

TEST_F(TroopHud, DisbandAsksAndSendsOnlyOnYes) {
  Troop(3, SWORDS, true);
  m_game.GatherSelection();
  Sent();
  // Any answer but 1 would serve as a refusal here only if the panel treats it so; 2 is the one
  // tried. The question is counted both times, although just the second answer sends.
  g_answer = 2;
  m_windows.GetTroopPanel()->OnCommand(nullptr, TroopInfo::CMD_DISBAND, TroopInfo::CMD_DISBAND);
  EXPECT_TRUE(Sent().empty());
  g_answer = 1;
  m_windows.GetTroopPanel()->OnCommand(nullptr, TroopInfo::CMD_DISBAND, TroopInfo::CMD_DISBAND);
  const std::vector<SentCommand> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Command, CNT_CMD_TROOP_DISBAND);
  EXPECT_EQ(sent[0].Param1, 3);
  EXPECT_EQ(g_asked, 2);
}

TEST_F(TroopHud, TheInventoryShowsValuesWithTheirBonusesAndTheRank) {
  Troop(3, SWORDS, true);
  InvWnd& inventory = Inventory(3);
  // A caption is the model's base value, followed by the coloured difference if there is one.
  // Attack is 12 against 10, hence +2; armour is 14 against 14 and gets no suffix; damage averages
  // (4 + 7) / 2 = 5.5, shown as 5, and the reported 3 makes it -2.
  EXPECT_EQ(Caption(inventory, "Attack"), u"10@ff00ff00+2");
  EXPECT_EQ(Caption(inventory, "Armor"), u"14");
  EXPECT_EQ(Caption(inventory, "Damage"), u"5@ff00ff00-2");
  EXPECT_EQ(Caption(inventory, "HP"), u"30/100");
  EXPECT_EQ(Caption(inventory, "Amount"), u"6/8");
  EXPECT_EQ(Caption(inventory, "UnitDiz"), u"Men with swords");
  EXPECT_EQ(Caption(inventory, "Buy"), std::u16string(inventory.m_SavedBuyCaption.c_str()));
  EXPECT_TRUE(inventory.FindChildByName(CStr("Next"))->HasStyle(WND_DISABLED)) << "one troop selected";
  struct Rank {
    uint8_t experience, level;
    const char* key;
  };
  // At level 0 the first experience turns a recruit into a regular; level 2 is elite whatever that
  // experience; level 3 has no rank word, so the name stands alone.
  const Rank ranks[] = {{0, 0, "Recruit"}, {1, 0, "Regular"}, {1, 2, "Elite"}, {1, 3, nullptr}};
  for (const Rank& r : ranks) {
    SCOPED_TRACE(r.level);
    auto info = Troop(3, SWORDS, true);
    info.Level = r.level;
    info.UnitPrice = 150;
    FromServer(info);
    // Only the experience is filled in. This record replaces the six units that Troop reported,
    // which is why HP reads "0" below rather than a value out of 100.
    auto life = Record<CTroopLifePacket>(SRV_CMD_TROOPLIFE, 3);
    life.Experience = r.experience;
    FromServer(life);
    ASSERT_TRUE(inventory.Refresh());
    const CStrW name = m_game.GetGameData().GetModelDisplayNameByNum(SWORDS);
    const CStrW expected = r.key ? m_game.GetString(CStr(r.key)) + CStrW(u" ") + name : name;
    EXPECT_EQ(Caption(inventory, "Name"), std::u16string(expected.c_str()));
    EXPECT_EQ(Caption(inventory, "HP"), u"0") << "no units";
    EXPECT_EQ(Caption(inventory, "Buy"), std::u16string((inventory.m_SavedBuyCaption + CStrW(u"|150")).c_str()));
  }
}

TEST_F(TroopHud, TheInventoryShowsTheEffectsOnTheTroop) {
  Troop(3, SWORDS, true);
  auto effects = Record<CMagicOnTroopPacket>(SRV_CMD_MAGIC_ON_TROOP, 3);
  // Three kinds of entry: a negative code with its own text (-3 gives the "Frozen" tip), a model
  // number, and -1 for an empty place, whose picture is hidden.
  const int16_t spells[8] = {-3, STONE, -1, -1, -1, -1, -1, -1};
  for (int i = 0; i < 8; ++i) effects.Spells[i] = spells[i];
  FromServer(effects);
  InvWnd& inventory = Inventory(3);
  CStrW tip;
  inventory.FindChildByName(CStr("Spell0"))->GetProperty(WND_PROP_TIP, &tip);
  EXPECT_EQ(tip, m_game.GetString(CStr("Frozen")));
  EXPECT_TRUE(inventory.FindChildByName(CStr("Spell1"))->HasStyle(WND_VISIBLE));
  for (int i = 2; i < 8; ++i) {
    EXPECT_FALSE(troop_hud::NumberedChild(inventory, "Spell", i)->HasStyle(WND_VISIBLE)) << i;
  }
}

TEST_F(TroopHud, ServerItemListsRebuildTheSlots) {
  Troop(3, SWORDS, true);
  Repository(3, 0, {BREAD, -1, 999}, {5});
  InvWnd& inventory = Inventory(3);
  InvSlotWnd* bread = inventory.GetSlot(8);
  ASSERT_NE(bread, nullptr);
  EXPECT_EQ(bread->m_Amount, 5);
  EXPECT_EQ(inventory.GetSlot(10), nullptr) << "a model outside the table is no item";
  const CRect place = inventory.FindChildByName(CStr("Item8"))->m_rect;
  EXPECT_FLOAT_EQ(bread->m_rect.x, place.x);
  EXPECT_EQ(inventory.GetFirstChildWnd(), bread) << "the slot lies in front";
  // The same model in the same place must update the existing slot. Making a new one would
  // invalidate pointers to it, such as one held during a drag.
  Repository(3, 0, {BREAD}, {4});
  ASSERT_TRUE(inventory.Refresh());
  EXPECT_EQ(inventory.GetSlot(8), bread) << "the same item keeps its slot";
  EXPECT_EQ(bread->m_Amount, 4);
  // The bag is emptied and the stone arrives on the equipped page, so slot 8 disappears and slot 0
  // appears. The old bread pointer is not used after this refresh.
  Repository(3, 1, {STONE}, {1});
  Repository(3, 0, {}, {});
  ASSERT_TRUE(inventory.Refresh());
  EXPECT_EQ(inventory.GetSlot(8), nullptr);
  ASSERT_NE(inventory.GetSlot(0), nullptr);
  EXPECT_EQ(inventory.GetSlot(0)->m_ItemModel, STONE);
}

TEST_F(TroopHud, TheDropDecidesTheCommand) {
  Troop(3, SWORDS, true);
  InvWnd& inventory = Inventory(3);
  const Wnd& arm = *inventory.FindChildByName(CStr("ArmSlots"));
  const Wnd& bag = *inventory.FindChildByName(CStr("BagSlots"));
  const CVector2 outside(-20.0f, -20.0f);
  struct Case {
    const char* what;
    std::vector<int16_t> equipped, carried;
    int32_t slot;
    CVector2 to;
    uint8_t command;  // 0: none, the item goes home
    int32_t place;
  };
  // Param2 is the place within the page, not the slot: slot 10 is bag place 2 and slot 11 is place
  // 3, while equipped slots keep their number. Equipping takes an artifact and a free place among
  // four, so bread, a potion, and a fifth stone both go home without a command.
  const Case cases[] = {
      {"take off", {-1, STONE}, {}, 1, Middle(bag), CNT_CMD_INV_DEACTIVATE, 1},
      {"equip", {}, {-1, -1, STONE}, 10, Middle(arm), CNT_CMD_INV_ACTIVATE, 2},
      {"drop an equipped one", {STONE}, {}, 0, outside, CNT_CMD_INV_DROPHAND, 0},
      {"drop from the bag", {}, {-1, -1, -1, BREAD}, 11, outside, CNT_CMD_INV_DROP, 3},
      {"no artifact", {}, {BREAD}, 8, Middle(arm), 0, 0},
      {"four artifacts already", {STONE, STONE, STONE, STONE}, {STONE}, 8, Middle(arm), 0, 0},
      {"back into the bag", {}, {BREAD}, 8, Middle(bag), 0, 0},
      {"elsewhere in the window", {}, {BREAD}, 8, CVector2(5.0f, 5.0f), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both pages are sent for each case, even when empty, so that nothing from the previous case
    // stays in the inventory.
    Repository(3, 1, c.equipped, std::vector<int16_t>(8, 1));
    Repository(3, 0, c.carried, std::vector<int16_t>(8, 1));
    ASSERT_TRUE(inventory.Refresh());
    // A copy of the origin, taken after the refresh has placed the slot and before the drag moves
    // it.
    const CVector2 home = inventory.GetSlot(c.slot)->m_rect.GetOrigin();
    Sent();
    Drag(inventory, c.slot, c.to);
    const std::vector<SentCommand> sent = Sent();
    EXPECT_EQ(DraggedSlot, -1);
    if (c.command == 0) {
      EXPECT_TRUE(sent.empty());
      EXPECT_FLOAT_EQ(inventory.GetSlot(c.slot)->m_rect.x, home.x);
      EXPECT_FLOAT_EQ(inventory.GetSlot(c.slot)->m_rect.y, home.y);
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Command, c.command);
    EXPECT_EQ(sent[0].Param1, 3);
    EXPECT_EQ(sent[0].Param2, c.place);
    // Where it was dropped until the server's answer rebuilds the slots.
    EXPECT_NE(inventory.GetSlot(c.slot)->m_rect.x, home.x);
  }
}

TEST_F(TroopHud, ClosingInTheMiddleOfADragPutsTheItemBack) {
  Troop(3, SWORDS, true);
  Repository(3, 0, {BREAD}, {2});
  InvWnd& inventory = Inventory(3);
  InvSlotWnd& slot = *inventory.GetSlot(8);
  const CVector2 home = slot.m_rect.GetOrigin();
  slot.OnLButton(1, CVector2(2.0f, 2.0f));
  inventory.OnLButton(1, CVector2(home.x + 2.0f, home.y + 2.0f));
  inventory.OnMouseMove(CVector2(300.0f, 30.0f), CVector2());
  EXPECT_FLOAT_EQ(slot.m_rect.x, 298.0f);
  EXPECT_EQ(inventory.OnKey(0, 0x01, true), 1);
  // Nothing is checked between the key and this call, so either may end the drag. Once both are
  // done, the item must be home and no slot marked as dragged.
  EXPECT_EQ(inventory.OnCloseModal(), 1);
  EXPECT_FLOAT_EQ(slot.m_rect.x, home.x);
  EXPECT_EQ(DraggedSlot, -1);
}

TEST_F(TroopHud, TheInventoryCommandsPostForTheTroopShown) {
  Troop(3, SWORDS, true);
  InvWnd& inventory = Inventory(3);
  Sent();
  inventory.OnCommand(nullptr, InvWnd::CMD_BUY, InvWnd::CMD_BUY);
  inventory.OnCommand(nullptr, InvWnd::CMD_UPGRADE, InvWnd::CMD_UPGRADE);
  inventory.OnCommand(nullptr, InvWnd::CMD_DISBAND, InvWnd::CMD_DISBAND);
  const std::vector<SentCommand> sent = Sent();
  ASSERT_EQ(sent.size(), 3u);
  const uint8_t expected[] = {CNT_CMD_TROOP_BUYUNIT, CNT_CMD_TROOP_UPGRADE, CNT_CMD_TROOP_DISBAND};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(sent[i].Command, expected[i]);
    EXPECT_EQ(sent[i].Param1, 3);
  }
}

TEST_F(TroopHud, TheLabelOfAGoneTroopGoesAndTheOthersKeepTheirs) {
  Troop(3);
  Troop(4);
  auto gone = Record<CSimplePacket>(SRV_CMD_TROOPDESTROY, 3);
  FromServer(gone);
  EXPECT_EQ(m_windows.FindTroopLabel(3), nullptr);
  ASSERT_NE(m_windows.FindTroopLabel(4), nullptr);
  // Troop 4 is first reported as own again, which keeps its label; the changed copy then moves it
  // to the enemy. Losing ownership removes a label just as a destroy record does, with no
  // GatherSelection needed.
  auto foreign = Troop(4);
  foreign.Belong = kEnemy;
  FromServer(foreign);
  EXPECT_EQ(m_windows.FindTroopLabel(4), nullptr);
}

TEST_F(TroopHud, AnEquipTheServerRefusesPutsTheItemBackWithItsUnchangedLists) {
  Troop(3, SWORDS, true);
  Repository(3, 1, {}, {});
  Repository(3, 0, {-1, -1, STONE}, {1, 1, 1});
  InvWnd& inventory = Inventory(3);
  InvSlotWnd* stone = inventory.GetSlot(10);
  ASSERT_NE(stone, nullptr);
  const CVector2 home = stone->m_rect.GetOrigin();
  Sent();
  Drag(inventory, 10, Middle(*inventory.FindChildByName(CStr("ArmSlots"))));
  const std::vector<SentCommand> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0].Command, CNT_CMD_INV_ACTIVATE);
  ASSERT_NE(stone->m_rect.x, home.x) << "it lies where it was dropped until the answer";
  // The server's answer: both lists as they were.
  Repository(3, 1, {}, {});
  Repository(3, 0, {-1, -1, STONE}, {1, 1, 1});
  // The lists equal those from before the drag. A refresh that looked for changed contents alone
  // would leave the stone lying over the arm slots, so the arrival of the lists has to be enough
  // to place it again.
  ASSERT_TRUE(inventory.Refresh());
  ASSERT_EQ(inventory.GetSlot(10), stone) << "the same item keeps its slot";
  EXPECT_FLOAT_EQ(stone->m_rect.x, home.x);
  EXPECT_FLOAT_EQ(stone->m_rect.y, home.y);
  EXPECT_EQ(inventory.GetSlot(0), nullptr);
}

TEST_F(TroopHud, ARefreshLeavesTheItemBeingDraggedUnderTheMouse) {
  Troop(3, SWORDS, true);
  Repository(3, 0, {BREAD}, {2});
  InvWnd& inventory = Inventory(3);
  InvSlotWnd& slot = *inventory.GetSlot(8);
  slot.OnLButton(1, CVector2(2.0f, 2.0f));
  inventory.OnLButton(1, CVector2(slot.m_rect.x + 2.0f, slot.m_rect.y + 2.0f));
  inventory.OnMouseMove(CVector2(300.0f, 30.0f), CVector2());
  // This refresh comes in mid-drag and must not place the dragged slot: it stays at 300 - 2 = 298,
  // where the mouse holds it.
  ASSERT_TRUE(inventory.Refresh());
  EXPECT_FLOAT_EQ(slot.m_rect.x, 298.0f);
  // Ends the drag, so that the windows are not destroyed with an item still held.
  EXPECT_EQ(inventory.OnCloseModal(), 1);
}

// The sample's inventory dialog without its unit description: the window works as before.
class TroopHudWithoutUnitDiz : public TroopHud {
 protected:
  // The fixture's members already exist here, so the relative path means the copy in the temporary
  // root and the sample itself stays untouched. The edit has to precede TroopHud::SetUp, which
  // creates the windows from this file.
  void SetUp() override {
    const char* path = "data/if/dialogs/InvWnd.xml";
    std::string dialog = testing_support::ReadFile(path);
    const size_t at = dialog.find("<Node name=\"UnitDiz\"");
    ASSERT_NE(at, std::string::npos);
    // Cuts from the start of the node through its closing "/>", where the 2 counts those two
    // characters: a node at 100 with "/>" at 140 loses 42 characters. This relies on the node
    // closing itself and having no children.
    dialog.erase(at, dialog.find("/>", at) + 2 - at);
    // The stream is a temporary, closed at the end of this statement, so the file is fully written
    // before the dialog is loaded.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << dialog;
    TroopHud::SetUp();
  }
};

TEST_F(TroopHudWithoutUnitDiz, TheInventoryShowsItsTroopWithoutTheUnitDescription) {
  Troop(3, SWORDS, true);
  Repository(3, 0, {BREAD}, {5});
  InvWnd& inventory = *m_windows.GetInventory();
  // Confirms that the edited dialog is the one in use; otherwise the checks below would prove
  // nothing about a window without the description.
  ASSERT_EQ(inventory.FindChildByName(CStr("UnitDiz")), nullptr);
  EXPECT_EQ(inventory.ShowTroop(&State(3)), 1);
  ASSERT_TRUE(inventory.Refresh());
  EXPECT_EQ(Caption(inventory, "Attack"), u"10@ff00ff00+2");
  EXPECT_EQ(Caption(inventory, "HP"), u"30/100");
  ASSERT_NE(inventory.GetSlot(8), nullptr);
  EXPECT_EQ(inventory.GetSlot(8)->m_Amount, 5);
}

}  // namespace
