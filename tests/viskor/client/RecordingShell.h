/*
 * Stands in for the client's menus, windows, message log and town lookup, so that its flows run
 * without a screen. A test fills the public fields with the answers it wants, runs the client, and
 * compares what was recorded. In RecordingShell the actions go through Note into one string, which
 * Take hands out and empties, so each comparison covers the calls since the one before. Plain
 * queries leave no word there. RecordingLog keeps its lines in a list instead, and StubTowns only
 * answers from its containers.
 */
#pragma once
// The menus, the game's windows and the save slots as the client's tests stand them in: each
// call written down as a word, the windows that exist chosen by the test, each window's modal
// results played back in turn, the game menu's items and the save slots' answers set by the
// test; and the message log's lines the view writes.

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "viskor/client/GameShell.h"
#include "viskor/client/TownViews.h"
#include "viskor/client/ClientMirrors.h"
#include "viskor/client/InGameWindows.h"

namespace client_tests {

class RecordingShell final : public GameShell {
 public:
  void CreateGameWindows() override { Note("create"); }
  void DestroyGameWindows() override { Note("destroy"); }
  // A window exists when the test has put it into the set; asking leaves no word in the record.
  bool HasWindow(ShellWindow window) override { return windows.count(window) != 0; }
  // The word carries the window's enum number. With 2 and 5 queued for a window, its runs return
  // 2, then 5, then 0 for every further run, so a loop that waits for 0 ends by itself.
  int32_t RunModal(ShellWindow window) override {
    Note("run" + std::to_string(static_cast<int>(window)));
    std::deque<int32_t>& queued = results[window];
    if (queued.empty()) return 0;
    const int32_t result = queued.front();
    queued.pop_front();
    return result;
  }
  void SetMapAlert(bool on) override { Note(on ? "mapAlert+" : "mapAlert-"); }
  void SetQuestAlert(bool on) override { Note(on ? "questAlert+" : "questAlert-"); }
  void ToggleLogSize() override { Note("logSize"); }
  const TroopState* PanelTroop() override { return panelTroop; }
  void ShowInventoryTroop(const TroopState* troop) override {
    // No troop is written as troop-1, which keeps a call with null apart from no call at all.
    Note("troop" + std::to_string(troop ? troop->troopId : -1));
  }
  // The word holds only the town's id; the whole content is kept in shownTown for a test that
  // looks closer.
  void SetTown(const TownWindowContent& town) override {
    shownTown = town;
    Note("town" + std::to_string(town.townId));
  }
  bool TownLabelShown() override { return townLabel; }
  void CastSelectedSpell() override { Note("cast"); }
  void ActivateChat() override { Note("chat"); }
  std::vector<CStr> GameMenuItems() override { return menuItems; }
  // Leaves no word. The map keeps the last setting of each item, so the order of the calls cannot
  // be checked here.
  void EnableGameMenuItem(const CStr& name, bool enabled) override { enabledItems[name.c_str()] = enabled; }
  void BuildGameMenuPage() override { Note("buildPage"); }
  void OpenGameMenuPage(const CStr& page) override { Note(std::string("page:") + page.c_str()); }
  bool GameMenuIsModal() override { return gameMenuModal; }
  void ShowMainMenu() override { Note("mainMenu+"); }
  void HideMainMenu() override { Note("mainMenu-"); }
  CStr BeforeGameVideo(const CStr& levelName) override {
    Note(std::string("video?") + levelName.c_str());
    // Only the level named in videoLevel has a video. While that field is empty no level has one,
    // not even a level with an empty name.
    return !videoLevel.empty() && videoLevel == levelName.c_str() ? CStr("intro.bik") : CStr();
  }
  std::vector<LevelChoice> CampaignLevels() override {
    Note("campaign");
    return campaign;
  }
  CStr NextCampaignLevelName(const CStr& levelName) override {
    Note(std::string("next?") + levelName.c_str());
    const auto found = nextLevels.find(levelName.c_str());
    // A level without an entry has no next one, which is told by an empty name.
    return found == nextLevels.end() ? CStr() : CStr(found->second.c_str());
  }
  // Written as style, caption and text with colons between: style 2 with caption A and text B
  // gives box2:A:B. Characters are cut to one byte, so only plain ASCII texts compare well. The
  // answer is fixed at 0.
  int32_t MessageBox(const CStrW& caption, const CStrW& text, int32_t style) override {
    std::string box = "box" + std::to_string(style);
    for (const CStrW* part : {&caption, &text}) {
      box += ':';
      for (const char16_t* c = part->c_str(); c && *c; ++c) box += static_cast<char>(*c);
    }
    Note(box);
    return 0;
  }
  // The slot name is handed back whatever result the test has set in saves, so a caller can be
  // tested with a failure that still carries a name.
  int32_t SaveGame(CStr& slotName, const CStr&) override {
    Note("save");
    slotName = CStr(slot.c_str());
    return saves;
  }
  int32_t LoadGame(const CStr&, int32_t mode, CStr& slotName) override {
    Note("load" + std::to_string(mode));
    slotName = CStr(slot.c_str());
    return loads;
  }
  void GrabScreenshot() override { Note("screenshot"); }

  // The calls since the last Take, separated by blanks.
  std::string Take() {
    std::string taken = calls;
    calls.clear();
    return taken;
  }

  std::string calls;
  // Empty at first, so until a test adds some, no window exists.
  std::set<ShellWindow> windows;
  std::map<ShellWindow, std::deque<int32_t>> results;
  // Borrowed: the test owns the troop and must keep it alive while the client may ask for it.
  const TroopState* panelTroop = nullptr;
  TownWindowContent shownTown;
  bool townLabel = false;
  std::vector<CStr> menuItems;
  std::map<std::string, bool> enabledItems;
  bool gameMenuModal = false;
  std::string videoLevel;
  // The campaign's levels, and each level's next one.
  std::vector<LevelChoice> campaign;
  std::map<std::string, std::string> nextLevels;
  std::string slot = "quick1";
  int32_t saves = 1;
  int32_t loads = 1;

 private:
  // The blank goes only between words, so a record without calls is an empty string and one call
  // has no blank around it.
  void Note(const std::string& call) {
    if (!calls.empty()) calls += ' ';
    calls += call;
  }
};

// The message log's lines, narrowed.
class RecordingLog final : public InGameWindows {
 public:
  void LogAddText(const CStrW& text) override { lines.push_back(Narrow(text)); }
  // Counts the run and returns -1 without any dialog, a value the caller's own log lines then
  // show.
  int32_t RunWinLoss() override {
    ++winLossRuns;
    return -1;
  }
  static std::string Narrow(const CStrW& text) {
    std::string narrow;
    for (const char16_t* c = text.c_str(); c && *c; ++c) narrow += static_cast<char>(*c);
    return narrow;
  }
  std::vector<std::string> lines;
  int winLossRuns = 0;
};

class StubTowns final : public TownLookup {
 public:
  std::vector<TownSpot> TownPositions() const override { return spots; }
  // An unknown town leaves the caller's record untouched and returns false.
  bool FindTown(int32_t townId, TownRecord& record) const override {
    const auto found = records.find(townId);
    if (found == records.end()) return false;
    record = found->second;
    return true;
  }
  int32_t PlayerObjectId() const override { return playerId; }

  std::vector<TownSpot> spots;
  std::map<int32_t, TownRecord> records;
  // No player object until the test names one.
  int32_t playerId = -1;
};

}  // namespace client_tests
