// Saving and loading the game of a level: the server's objects and the client's view come
// back as they were saved, quick saves rotate through five slots and the quick load takes the
// newest, a save stopped after its first file leaves the earlier slot loadable, a slot that
// cannot be written shows the save error and a broken scene the load error with the game
// going on, and nothing is saved without a profile.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SaveGameLevel.h"
#include "viskor/client/UserEvents.h"
#include "viskor/ui_game/LogMenu.h"
#include "viskor/ui_game/MinimapMarkWnd.h"
#include "viskor/ui_game/QuestLog.h"
#include "viskor/ui_game/TextMsgWnd.h"

namespace level_tests {
namespace {

namespace fs = std::filesystem;

// What the player sees of the game, read from the client and its windows.
struct PlayerView {
  ViewCamera camera;
  CVector lookAt;
  float rho = 0.0f;
  int32_t command = 0;
  int32_t spellId = 0;
  int32_t spellType = 0;
  // View() fills this from m_CameraPacketFlag and the next field from m_FollowedTroop, where
  // PlayOn writes -1.
  uint8_t insideCam = 0;
  int32_t followed = 0;
  std::vector<int32_t> selected;
  // One list of troop ids for each of the ten groups. The comparison heeds order, so {left, right}
  // does not equal {right, left}.
  std::array<std::vector<int32_t>, 10> armies;
  std::vector<QuestEntry> quests;
  std::vector<QuestEntry> townQuests;
  LastTownView lastTown;
  bool showAllQuests = true;
  std::u16string log;
  int32_t logMode = 0;
  int32_t prevLogMode = 0;
  std::vector<MapMark> fullMapMarks;
  std::vector<MapMark> minimapMarks;
  // Tells a missing counter box from one with an empty caption: the text below stays empty in both
  // cases.
  bool hasCounter = false;
  std::u16string counter;
};

// Each field has its own EXPECT, so one difference does not hide the others, and the list's name
// in the message tells which of the two quest lists failed.
void ExpectSameQuest(const QuestEntry& a, const QuestEntry& b, const char* list) {
  EXPECT_EQ(a.text, b.text) << list;
  EXPECT_EQ(a.detailText, b.detailText) << list;
  EXPECT_EQ(a.image, b.image) << list;
  EXPECT_EQ(a.status, b.status) << list;
  EXPECT_EQ(a.dialogStringId, b.dialogStringId) << list;
  EXPECT_EQ(a.parentId, b.parentId) << list;
  EXPECT_EQ(a.questId, b.questId) << list;
  EXPECT_EQ(a.townId, b.townId) << list;
  EXPECT_EQ(a.mainquest, b.mainquest) << list;
  EXPECT_EQ(a.isTownMark, b.isTownMark) << list;
  EXPECT_EQ(a.modelName, b.modelName) << list;
}

// The size check is an ASSERT because the loop indexes both lists by the first one's length. It
// leaves only this function: the caller goes on with its next comparison. The view's name and the
// index label each failure, as in "minimap1".
void ExpectSameMarks(const std::vector<MapMark>& a, const std::vector<MapMark>& b, const char* view) {
  ASSERT_EQ(a.size(), b.size()) << view;
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_NEAR(a[i].position.x, b[i].position.x, 0.001f) << view << i;
    EXPECT_NEAR(a[i].position.y, b[i].position.y, 0.001f) << view << i;
    EXPECT_EQ(a[i].objId, b[i].objId) << view << i;
    EXPECT_EQ(a[i].questId, b[i].questId) << view << i;
    EXPECT_EQ(a[i].text, b[i].text) << view << i;
    EXPECT_EQ(a[i].image, b[i].image) << view << i;
    EXPECT_EQ(a[i].townMark, b[i].townMark) << view << i;
  }
}

// Reals are kept to three decimals.
void ExpectSameView(const PlayerView& a, const PlayerView& b) {
  // Rounding to three decimals moves a value by up to 0.0005, as when 1.2345 comes back as 1.234
  // or 1.235. The extra 0.0001 leaves room for float error.
  constexpr float kKept = 0.0006f;
  EXPECT_NEAR(a.camera.x, b.camera.x, kKept);
  EXPECT_NEAR(a.camera.y, b.camera.y, kKept);
  EXPECT_NEAR(a.camera.z, b.camera.z, kKept);
  EXPECT_NEAR(a.camera.yaw, b.camera.yaw, kKept);
  EXPECT_NEAR(a.camera.pitch, b.camera.pitch, kKept);
  EXPECT_NEAR(a.camera.roll, b.camera.roll, kKept);
  EXPECT_NEAR(a.camera.fovX, b.camera.fovX, kKept);
  EXPECT_NEAR(a.camera.fovY, b.camera.fovY, kKept);
  EXPECT_NEAR(a.lookAt.x, b.lookAt.x, kKept);
  EXPECT_NEAR(a.lookAt.y, b.lookAt.y, kKept);
  EXPECT_NEAR(a.lookAt.z, b.lookAt.z, kKept);
  EXPECT_NEAR(a.rho, b.rho, kKept);
  EXPECT_EQ(a.command, b.command);
  EXPECT_EQ(a.spellId, b.spellId);
  EXPECT_EQ(a.spellType, b.spellType);
  EXPECT_EQ(a.insideCam, b.insideCam);
  EXPECT_EQ(a.followed, b.followed);
  EXPECT_EQ(a.selected, b.selected);
  EXPECT_EQ(a.armies, b.armies);
  // A different count ends the whole comparison here, since the loop below would read past the
  // shorter list. The fields after it then go unreported.
  ASSERT_EQ(a.quests.size(), b.quests.size());
  for (size_t i = 0; i < a.quests.size(); ++i) ExpectSameQuest(a.quests[i], b.quests[i], "quests");
  ASSERT_EQ(a.townQuests.size(), b.townQuests.size());
  for (size_t i = 0; i < a.townQuests.size(); ++i) ExpectSameQuest(a.townQuests[i], b.townQuests[i], "town quests");
  EXPECT_EQ(a.lastTown.townId, b.lastTown.townId);
  EXPECT_NEAR(a.lastTown.position.x, b.lastTown.position.x, kKept);
  EXPECT_NEAR(a.lastTown.yaw, b.lastTown.yaw, kKept);
  EXPECT_NEAR(a.lastTown.pitch, b.lastTown.pitch, kKept);
  EXPECT_NEAR(a.lastTown.roll, b.lastTown.roll, kKept);
  EXPECT_EQ(a.showAllQuests, b.showAllQuests);
  EXPECT_EQ(a.log, b.log);
  EXPECT_EQ(a.logMode, b.logMode);
  EXPECT_EQ(a.prevLogMode, b.prevLogMode);
  ExpectSameMarks(a.fullMapMarks, b.fullMapMarks, "full map");
  ExpectSameMarks(a.minimapMarks, b.minimapMarks, "minimap");
  EXPECT_EQ(a.hasCounter, b.hasCounter);
  EXPECT_EQ(a.counter, b.counter);
}

// Copies the marks' data out of their windows, so a view taken before a load can still be compared
// after the load has changed the maps.
std::vector<MapMark> MarksOf(const MapLayer& map) {
  std::vector<MapMark> marks;
  for (const MinimapMarkWnd* mark : map.Marks()) marks.push_back(mark->Info());
  return marks;
}

// The id decides the fields that tie quests together. 500 is the main quest, with parent -1 and
// quest id 1500; 501 is its child, with parent 500 and quest id 1501; 600 has parent -1, quest id
// 1600 and is no main quest.
QuestEntry Quest(int32_t id, const char16_t* text, int32_t status) {
  QuestEntry quest;
  quest.text = CStrW(text);
  quest.detailText = CStrW(u"Walk to the ford|and back");
  quest.image = CStr("quest.tga");
  quest.status = status;
  quest.dialogStringId = id;
  quest.parentId = id == 501 ? 500 : -1;
  quest.questId = id + 1000;
  quest.townId = 77;
  quest.mainquest = id == 500 ? 1 : 0;
  quest.isTownMark = 1;
  quest.modelName = CStr("Swordsmen");
  return quest;
}

class SaveGamesLevel : public SaveGameLevel {
 protected:
  // The selected troops walk there, as a click on the ground orders.
  void PostMoveTo(float x, float y) {
    // The packet names no troop, so who walks depends on the selection the server holds when it
    // handles the command. PlaySomething therefore posts its select command before calling this.
    CClientPacket move;
    move.hdr.ObjID = -1;
    move.hdr.Command = CNT_CMD_MOVETO;
    move.Param1 = -1;
    move.Param2 = -1;
    move.Point[0] = x;
    move.Point[1] = y;
    move.Vector[0] = move.Vector[1] = move.Vector[2] = -1.0f;
    m_game.PostCommand(move);
  }

  // Takes a snapshot by value: quests, groups, marks and texts are copied, so later play does not
  // change a view already taken. The casts are there because this method is const while the game's
  // accessors it uses are not.
  PlayerView View() const {
    PlayerView view;
    view.camera = g_viewCamera;
    view.lookAt = const_cast<CVokaris&>(m_game).GetCamera().target;
    view.rho = const_cast<CVokaris&>(m_game).GetCamera().distance;
    view.command = CommandState;
    view.spellId = m_SpellId;
    view.spellType = m_SpellType;
    view.insideCam = m_CameraPacketFlag;
    view.followed = m_FollowedTroop;
    view.selected = SelectedTroops;
    CVokaris& game = const_cast<CVokaris&>(m_game);
    view.armies = {};
    // The target has exactly ten places and std::copy does not check them, so the game must not
    // hold more groups than that.
    std::copy(game.GetViewState().troopGroups.begin(), game.GetViewState().troopGroups.end(), view.armies.begin());
    view.quests = game.GetMirrors().QuestLog();
    view.townQuests = game.GetMirrors().TownQuests();
    view.lastTown = game.GetLastTownView();
    view.showAllQuests = m_hud.GetQuestLog()->GetShowAll();
    view.log = m_hud.GetLogMenu().GetLogText().c_str();
    view.logMode = m_hud.GetLogMenu().GetSizeMode();
    view.prevLogMode = m_hud.GetLogMenu().GetPrevSizeMode();
    view.fullMapMarks = MarksOf(m_hud.GetFullMap());
    view.minimapMarks = MarksOf(m_hud.GetMinimap());
    // The pointer is null while no counter box is up, and the view then keeps its defaults: no
    // counter and an empty text.
    if (const TextMsgWnd* counter = m_hud.GetCounterBoxWnd()) {
      view.hasCounter = true;
      view.counter = counter->GetCaption().c_str();
    }
    return view;
  }

  // A game in the middle of things: the left troop selected and walking, groups stored,
  // quests taken, the log written, marks on the maps, the counter box up.
  void PlaySomething() {
    // The server's part comes first: select, move, then ten frames in which the commands are
    // carried out. The client's state is set after those frames, so that none of them can change
    // it before the test takes its snapshot.
    const int32_t left = Troop("Left").m_ObjID;
    const int32_t right = Troop("Right").m_ObjID;
    CClientPacket select;
    select.hdr.ObjID = -1;
    select.hdr.Command = CNT_CMD_SELECTUNIT;
    select.Param1 = left;
    m_game.PostCommand(select);
    // The selection is kept twice: the command above tells the server, this line sets the client's
    // own list. A load has to bring back both.
    SelectedTroops = {left};
    PostMoveTo(1700.0f, 700.0f);
    Frames(10);
    // The first, a middle and the last of the ten groups are filled, so a range cut short at
    // either end would show. Group 4 holds two troops to check their order as well.
    m_game.GetViewState().troopGroups[0] = {right};
    m_game.GetViewState().troopGroups[4] = {left, right};
    m_game.GetViewState().troopGroups[9] = {left};
    // The parent quest and its child are both in the log, and the three quests here and below
    // carry the statuses 0, 1 and 2, so a status that is lost or swapped is noticed.
    m_game.GetMirrors().QuestLog() = {Quest(500, u"Hold the ford", 0), Quest(501, u"Scout it", 1)};
    m_game.GetMirrors().TownQuests() = {Quest(600, u"Bring the grain", 2)};
    // False is the opposite of both the PlayerView default and what PlayOn sets, so only a real
    // restore gives it back.
    m_hud.SetShowAllQuests(false);
    m_hud.LogAddText(CStrW(u"The ford is held"));
    m_hud.LogAddText(CStrW(u"Scouts went north"));
    m_hud.GetLogMenu().SetSize(LogMenu::SIZE_FULL);
    // This mark belongs to the main quest above: its quest id 1500 is 500 + 1000 from Quest(). The
    // next one is a town mark tied to no quest, with -1, so both kinds go through the save.
    m_hud.AddMapMark(MapMark{CVector(1700.0f, 700.0f, 0.0f), 77, 1500, CStrW(u"The ford"), CStr("quest_big"), 0});
    m_hud.AddMapMark(MapMark{CVector(1200.0f, 900.0f, 0.0f), 78, -1, CStrW(u"Mill"), CStr("town_big"), 1});
    CTextPacket counter;
    std::strcpy(counter.Text1, "Wagons left: 3");
    m_game.SetCounterBox(counter);
    CommandState = CS_ATTACKMOVE;
    m_SpellId = 12;
    m_SpellType = 1;
    m_CameraPacketFlag = 1;
    m_FollowedTroop = left;
    g_viewCamera.fovX = 1.1f;
    m_game.GetCamera().target = CVector(1750.0f, 650.0f, 3.0f);
  }

  // Everything changed after a save, so that a load has all of it to put back.
  void PlayOn() {
    // Each change is the kind a careless load would miss: entries taken away must return, and
    // entries added must vanish. Loading on top of the present state without clearing it first
    // would fail on the additions.
    const int32_t right = Troop("Right").m_ObjID;
    PostMoveTo(2000.0f, 500.0f);
    Frames(15);
    LookAt(CVector(1500.0f, 800.0f, 0.0f));
    SelectedTroops = {right};
    CommandState = CS_NONE;
    m_FollowedTroop = -1;
    // Group 4 loses its troops and group 2, empty in the save, gains one, so the load must both
    // fill and empty groups.
    m_game.GetViewState().troopGroups[4].clear();
    m_game.GetViewState().troopGroups[2] = {right};
    // The quest log is emptied while the town list grows by one. A load that appended to the lists
    // would pass for the first and fail for the second.
    m_game.GetMirrors().QuestLog().clear();
    m_game.GetMirrors().TownQuests().push_back(Quest(601, u"Later", 0));
    m_hud.SetShowAllQuests(true);
    m_hud.LogAddText(CStrW(u"After the save"));
    m_hud.GetLogMenu().SetSize(LogMenu::SIZE_HIDDEN);
    m_hud.AddMapMark(MapMark{CVector(100.0f, 100.0f, 0.0f), 1, 2, CStrW(u"late"), CStr("x"), 0});
    // With the box gone, the load has to make it again and not merely set its text.
    m_game.DeleteCounterBox();
  }
};

TEST_F(SaveGamesLevel, ALoadedGameHasTheServersObjectsAndThePlayersViewAsSaved) {
  PlaySomething();
  // Both snapshots are taken before the save with no frame in between, so they describe the very
  // state that is written.
  const std::string sceneBefore = SceneText();
  const PlayerView viewBefore = View();
  m_game.GrabScreenshot();
  CStr name("Before the ford");
  ASSERT_EQ(m_saves.SaveGame(name, CStr()), 1);
  // The save was given a name but no folder, so it picks the folder itself: 00000000 in a profile
  // without slots. All four files must be there, as the slot is made of them together.
  for (const char* file : {SaveGames::kPictureFile, SaveGames::kSceneFile, SaveGames::kViewFile, SaveGames::kInfoFile}) {
    EXPECT_TRUE(fs::is_regular_file(Slot("00000000") / file)) << file;
  }
  EXPECT_EQ(SlotName(Slot("00000000")), "Before the ford");

  PlayOn();
  // Without this difference a load that did nothing would pass the comparisons below.
  ASSERT_NE(SceneText(), sceneBefore) << "the game went on";
  CStr loaded;
  // The folder picks the slot, while the name kept in its info file comes back through the last
  // argument.
  ASSERT_EQ(m_saves.LoadGame(CStr("00000000"), 0, loaded), 1);
  EXPECT_EQ(std::string(loaded.c_str()), "Before the ford");
  EXPECT_EQ(GameMode, GS_SUSPENDED);
  EXPECT_EQ(std::string(g_Kernel->GetEngineCfg().m_levFileName.GetText()), kLevel);
  // The comparison comes straight after the load, as running frames first could move the walking
  // troop on and change the scene.
  EXPECT_EQ(SceneText(), sceneBefore);
  ExpectSameView(View(), viewBefore);
  const std::vector<client_tests::SentCommand> sent = Posted();
  // Stops the test before size() - 2 wraps around on a list with fewer than two commands.
  ASSERT_GE(sent.size(), 2u);
  // The selection is sent to the server anew: a select command first, then an add-select that
  // names the troop. Only the left troop was selected at the save, so the last command carries its
  // id.
  EXPECT_EQ(sent[sent.size() - 2].Command, CNT_CMD_SELECTUNIT);
  EXPECT_EQ(sent.back().Command, CNT_CMD_ADDSELECTUNIT);
  EXPECT_EQ(sent.back().Param1, Troop("Left").m_ObjID);

  // The loaded game plays on, the left troop selected on the server again.
  Frames(3);
  // The server's selection is read only after some frames, because the commands checked above have
  // to be handled first. The right troop, chosen in PlayOn, must not be left over.
  EXPECT_TRUE(Selected(Troop("Left")));
  EXPECT_FALSE(Selected(Troop("Right")));
}

TEST_F(SaveGamesLevel, QuickSavesFillFiveSlotsThenReplaceTheOldestAndQuickLoadTakesTheNewest) {
  CStr loaded;
  // Mode 1 is the quick load: it takes no folder name, finds the newest quick slot itself and
  // returns 0 when there is none.
  EXPECT_EQ(m_saves.LoadGame(CStr(), 1, loaded), 0) << "no quick save yet";
  for (int i = 0; i < 5; ++i) {
    // A name left empty asks for a quick save, and the save writes the name it chose back into it.
    // A fresh string in each round keeps the next save from becoming a regular one.
    CStr name;
    ASSERT_EQ(m_saves.SaveGame(name, CStr()), 1) << i;
    EXPECT_EQ(std::string(name.c_str()), "Quick Save " + std::to_string(i + 1));
    // Folder numbers start at 0 and names at 1: 00000000 holds "Quick Save 1". The stamps run from
    // 0 to 4 seconds, which makes "Quick Save 5" the newest.
    StampSlot(Slot(CStr::format_("%08d", i).c_str(), true), i);
  }
  ASSERT_EQ(m_saves.LoadGame(CStr(), 1, loaded), 1);
  EXPECT_EQ(std::string(loaded.c_str()), "Quick Save 5");

  // The first slot is now the newest but one: the sixth save goes over the second.
  StampSlot(Slot("00000000", true), 10);
  // The slots now stand at 10, 1, 2, 3 and 4 seconds, so 00000001 is the oldest and the one
  // replaced. The frames make the scene differ from that of the earlier saves.
  Frames(2);
  const std::string sixth = SceneText();
  CStr name;
  ASSERT_EQ(m_saves.SaveGame(name, CStr()), 1);
  EXPECT_EQ(std::string(name.c_str()), "Quick Save 2");
  // Puts the new save after the first slot's 10 seconds, so the quick load below must choose it by
  // time and not by the highest folder number.
  StampSlot(Slot("00000001", true), 20);
  size_t slots = 0;
  for (const auto& entry : fs::directory_iterator(m_profileFolder / SaveGames::kQuickFolder)) {
    // Names that begin with a dot are not slots, so they are left out of the count.
    slots += entry.path().filename().string().front() != '.' ? 1 : 0;
  }
  EXPECT_EQ(slots, 5u);
  EXPECT_TRUE(fs::is_directory(Slot("00000004", true)));
  EXPECT_FALSE(fs::exists(Slot("00000005", true)));
  // Moves the running game past the saved scene, so that the load has something to put back.
  Frames(5);
  ASSERT_EQ(m_saves.LoadGame(CStr(), 1, loaded), 1);
  EXPECT_EQ(std::string(loaded.c_str()), "Quick Save 2");
  EXPECT_EQ(SceneText(), sixth);

  // A deleted quick slot is made again by the next quick save.
  fs::remove_all(Slot("00000002", true));
  // The last save left "Quick Save 2" in the string, and with a name the call would make a regular
  // slot. The gap at 00000002 is filled although 00000003, at 3 seconds, is the oldest slot left.
  name = CStr();
  ASSERT_EQ(m_saves.SaveGame(name, CStr()), 1);
  EXPECT_EQ(std::string(name.c_str()), "Quick Save 3");
}

TEST_F(SaveGamesLevel, RegularSlotsAreNumberedAfterTheHighestEightDigitFolder) {
  // Only "00000007" counts: "12" is too short, "000000099" has nine digits and the other two are
  // no numbers. The next slot is therefore 7 + 1, folder 00000008.
  for (const char* folder : {"00000007", "QuickSaves", "12", "notes", "000000099"}) fs::create_directories(m_profileFolder / folder);
  CStr name("Eighth");
  ASSERT_EQ(m_saves.SaveGame(name, CStr()), 1);
  EXPECT_EQ(SlotName(Slot("00000008")), "Eighth");
  CStr renamed("Named folder");
  ASSERT_EQ(m_saves.SaveGame(renamed, CStr("my game")), 1) << "a folder given is made";
  EXPECT_EQ(SlotName(Slot("my game")), "Named folder");
  CStr bad("Escape");
  EXPECT_EQ(m_saves.SaveGame(bad, CStr("../elsewhere")), 0) << "a slot name is never a path";
  // This is where "../elsewhere" would lead from the profile folder, so the check covers the disk
  // as well as the result.
  EXPECT_FALSE(fs::exists(m_profileFolder.parent_path() / "elsewhere"));
  CStr quick;
  ASSERT_EQ(m_saves.SaveGame(quick, CStr()), 1);
  CStr over("Over the quick saves");
  // The quick saves' folder is refused as a slot, since saving over it would replace the quick
  // slots inside. The quick save made just before gives the check something to lose.
  EXPECT_EQ(m_saves.SaveGame(over, CStr(SaveGames::kQuickFolder)), 0);
  EXPECT_EQ(SlotName(Slot("00000000", true)), "Quick Save 1") << "the quick slots are kept";
}

TEST_F(SaveGamesLevel, ASaveStoppedAfterItsFirstFileLeavesTheEarlierSlotLoadable) {
  CStr name("Earlier");
  ASSERT_EQ(m_saves.SaveGame(name, CStr()), 1);
  const std::string earlier = SceneText();
  Frames(10);
  // Makes a save give up after writing one file; 0 switches this off again, so that the last save
  // of the test can finish.
  m_saves.SetStopAfterFiles(1);
  CStr later("Later");
  // The stopped save aims at the folder of the earlier one. Both the name and the scene are
  // checked afterwards, as a mix of old and new files would show in one of them.
  EXPECT_EQ(m_saves.SaveGame(later, CStr("00000000")), 0);
  m_saves.SetStopAfterFiles(0);
  EXPECT_EQ(SlotName(Slot("00000000")), "Earlier");
  CStr loaded;
  ASSERT_EQ(m_saves.LoadGame(CStr("00000000"), 0, loaded), 1);
  EXPECT_EQ(std::string(loaded.c_str()), "Earlier");
  EXPECT_EQ(SceneText(), earlier);
  // The next save of the slot clears what the stopped one left.
  ASSERT_EQ(m_saves.SaveGame(later, CStr("00000000")), 1);
  EXPECT_EQ(SlotName(Slot("00000000")), "Later");
  // These are the names a save uses beside the slot while it works. Neither may stay behind once
  // the save is done.
  EXPECT_FALSE(fs::exists(m_profileFolder / ".00000000.new"));
  EXPECT_FALSE(fs::exists(m_profileFolder / ".00000000.old"));
}

// Running as root, a folder's mode does not stop a write: a file where the slot's folder must
// go stops it for every user.
TEST_F(SaveGamesLevel, AProfileFolderThatCannotBeWrittenShowsTheSaveError) {
  // The profile has no slots yet, so the save will go for 00000000 and needs this very name for
  // its new folder.
  std::ofstream(m_profileFolder / ".00000000.new") << "in the way";
  fs::permissions(m_profileFolder, fs::perms::owner_read | fs::perms::owner_exec);
  // An empty folder stands for a new slot. The shell hands out this choice with its default result
  // of 1, as if the player had pressed OK.
  m_shell.dialogChoice = SaveSlotChoice{CStr("Mine"), CStr(), 0};
  AppEvent event{};
  event.type = static_cast<int32_t>(UserMessageId::UM_SAVE_GAME);
  m_game.OnUserEvent(event);
  // The rights are given back before the first ASSERT, so a failing test does not leave a locked
  // folder for later runs.
  fs::permissions(m_profileFolder, fs::perms::owner_all);
  ASSERT_EQ(m_shell.boxes.size(), 1u);
  EXPECT_EQ(m_shell.boxes[0].caption, u"Error");
  EXPECT_EQ(m_shell.boxes[0].text, u"The game could not be saved");
  EXPECT_FALSE(fs::exists(Slot("00000000") / SaveGames::kInfoFile));
}

TEST_F(SaveGamesLevel, ABrokenSceneShowsTheLoadErrorAndTheGameGoesOn) {
  CStr name("Whole");
  ASSERT_EQ(m_saves.SaveGame(name, CStr()), 1);
  // The text breaks off inside a tag, so it cannot be read as XML. The unnamed stream closes at
  // the end of the statement, which puts the file on disk before the load opens it.
  std::ofstream(Slot("00000000") / SaveGames::kSceneFile, std::ios::trunc) << "<Scene><object ModelName=";
  Frames(3);
  // Taken three frames after the save, so it stands for the game being played, not for the slot's.
  const std::string running = SceneText();
  m_shell.dialogChoice = SaveSlotChoice{CStr("Whole"), CStr("00000000"), 0};
  AppEvent event{};
  event.type = static_cast<int32_t>(UserMessageId::UM_LOAD_GAME);
  m_game.OnUserEvent(event);
  ASSERT_EQ(m_shell.boxes.size(), 1u);
  EXPECT_EQ(m_shell.boxes[0].text, u"The game could not be loaded");
  // An ASSERT, because SceneText() below needs a level to write out.
  ASSERT_TRUE(m_game.IsGameInitialised());
  EXPECT_EQ(SceneText(), running) << "the running game was not touched";
  Frames(3);
  EXPECT_GT(Objects().GetObjects().size(), 10u);
}

TEST_F(SaveGamesLevel, NothingIsSavedLoadedOrDeletedWithoutAProfile) {
  CStr name("Mine");
  ASSERT_EQ(m_saves.SaveGame(name, CStr()), 1);
  // Only the name is emptied. The profile's folder still points at the slot saved above, so it is
  // the missing name alone that makes the calls refuse.
  m_game.GetProfile().m_Name = CStr();
  CStr other("Other");
  EXPECT_EQ(m_saves.SaveGame(other, CStr()), 0);
  CStr loaded;
  EXPECT_EQ(m_saves.LoadGame(CStr("00000000"), 0, loaded), 0);
  EXPECT_FALSE(m_saves.DeleteSlot(CStr("00000000"), false));
  std::vector<SaveSlotEntry> slots;
  EXPECT_FALSE(m_saves.ListSlots(slots));
  EXPECT_TRUE(fs::exists(Slot("00000000") / SaveGames::kInfoFile));
}

}  // namespace
}  // namespace level_tests
