#pragma once
// GameInfo: what a saved game keeps of the client beside the server's scene: the camera, the
// command and selection state, the army slots, the campaign flag, the two quest lists, the
// quest log's option, the last town, the open box dialogs, the message log, the map marks and
// the counter box's text. The application object fills one from its state for a save and
// puts one back after a saved game's level has loaded.
//
// File ("game_info.xml"): the root "gameInfo" with "gameMode", "player" (holding "camera" and
// "armiesList" of "army"), "questList" and "townQuestList" of "quest", "questLog",
// "lastTown", "dlgList" of "dlg", "msgLog", "mapMarkList" of "mapMark" and, while the counter
// box exists, "counter". Reading lays the file over a record that holds the running state: an
// attribute the file lacks leaves its value, an element it lacks leaves its whole part (the
// part's flag stays off, and nothing of it is put back). Lists read from a file are cut at
// kMaxGameInfoEntries.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/CVector.h"
#include "core/ref_ptr.h"
#include "core/stringW.h"
#include "core/stringvok.h"
#include "engine/scene/ViewCamera.h"
#include "viskor/client/ClientMirrors.h"
#include "viskor/client/InGameWindows.h"
#include "viskor/client/TownViews.h"

class DialogStrings;
class XmlDocument;

inline constexpr std::size_t kMaxGameInfoEntries = 4096;
inline constexpr int32_t kGameInfoArmySlots = 10;

struct GameInfo {
  // Which parts a read file held; all on in a record made from the running state.
  struct Parts {
    bool gameMode = true;
    bool player = true;
    bool camera = true;
    bool armies = true;
    bool quests = true;
    bool questLog = true;
    bool townQuests = true;
    bool lastTown = true;
    bool dialogs = true;
    bool log = true;
    bool marks = true;
  };

  int32_t gameMode = 0;
  bool playingCampaign = false;
  // The player's command state.
  int32_t command = 0;
  int32_t spellId = -1;
  int32_t spellType = 0;
  bool insideCam = false;
  int32_t curTroop = -1;
  std::vector<int32_t> selected;
  // The camera: position, angles and fields of view; the look-at point and the height above
  // the ground.
  ViewCamera camera;
  CVector lookAt;
  float rho = 0.0f;
  std::array<std::vector<int32_t>, kGameInfoArmySlots> armies;
  std::vector<QuestEntry> quests;
  std::vector<QuestEntry> townQuests;
  LastTownView lastTown;
  std::vector<int32_t> boxDialogs;
  // The quest log's option, the message log and the map marks.
  WindowViewState windows;
  bool hasCounter = false;
  CStrW counterText;
  Parts parts;
};

// The document of the record, declaration added when it is saved.
ref_ptr<XmlDocument> BuildGameInfoDocument(const GameInfo& info);
// Lays the document over the record. Quests whose dialog string the table has take its
// picture, parent, main-quest and town-mark flags and model name unless the file gives them.
// False when the document has no "gameInfo" (the record is left as it was, all parts off).
bool ReadGameInfoDocument(XmlDocument& document, const DialogStrings& strings, GameInfo& info);
