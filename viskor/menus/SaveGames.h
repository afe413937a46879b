#pragma once
// SaveGames: the saved games of the current profile. A save slot is a folder of the profile
// folder (regular slots "00000000" upward) or of its "QuickSaves" folder (the five quick
// slots "00000000" to "00000004", reused oldest first), holding the slot's picture "ss.tga",
// the server's scene "dynscene_server.xml", the client's view state "game_info.xml" and the
// slot's description "save_info.xml", whose last-write time is the slot's time stamp.
//
// A save is the player's work and is never half written over an earlier one: the files go
// into a hidden sibling folder (".<slot>.new"), every write checked, and only when all are
// written does that folder take the slot's place; the earlier slot waits as ".<slot>.old"
// until the new one is in place, and is put back if a save stopped between the two renames.
// A load reads and checks the slot's description and scene before the running level is
// touched. Slot and profile names are never paths; nothing is done without a chosen profile.
//
// The operations answer 1 or true on success, 0 or false on failure, and show no message:
// the callers show "SaveError" and "LoadError".

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/IRenderer.h"
#include "core/ref_ptr.h"
#include "core/stringvok.h"
#include "viskor/client/GameShell.h"

class CVokaris;
class XmlDocument;

// What save_info.xml holds.
struct SaveSlotInfo {
  CStr name;
  CStr levelFile;
  bool quick = false;
};

// The "info" element of the document; false when it has none (info left as it was).
bool ReadSaveInfoDocument(XmlDocument& document, SaveSlotInfo& info);
ref_ptr<XmlDocument> BuildSaveInfoDocument(const SaveSlotInfo& info);

// One slot as the save and load dialog lists it.
struct SaveSlotEntry {
  CStr folder;
  bool quick = false;
  // save_info.xml was there and read.
  bool hasInfo = false;
  SaveSlotInfo info;
  // The last-write time of save_info.xml; the smallest time when it has none.
  std::filesystem::file_time_type time = std::filesystem::file_time_type::min();
  std::filesystem::path path;
};

class SaveGames {
 public:
  static constexpr const char* kSceneFile = "dynscene_server.xml";
  static constexpr const char* kInfoFile = "save_info.xml";
  static constexpr const char* kViewFile = "game_info.xml";
  static constexpr const char* kPictureFile = "ss.tga";
  static constexpr const char* kQuickName = "Quick Save";
  static constexpr const char* kQuickFolder = "QuickSaves";
  static constexpr int32_t kQuickSlots = 5;
  static constexpr int kPictureWidth = 128;
  static constexpr int kPictureHeight = 64;
  // Slot numbers are eight digits.
  static constexpr int32_t kMaxSlotNumber = 99999999;
  // A listing reads at most this many entries of a folder.
  static constexpr std::size_t kMaxSlotEntries = 4096;

  // The application outlives the slots.
  explicit SaveGames(CVokaris& game);
  ~SaveGames();
  SaveGames(const SaveGames&) = delete;
  SaveGames& operator=(const SaveGames&) = delete;

  // ---- What the game shell forwards ----
  // An empty name makes a quick save, which then receives its generated name. An empty
  // folder makes a new regular slot; a folder names a slot of the profile folder, made when
  // missing, written over when there.
  int32_t SaveGame(CStr& name, const CStr& folder);
  // The slot of the profile folder, or of "QuickSaves" when quick; an empty folder takes the
  // newest of the five quick-slot names. name receives the slot's name.
  int32_t LoadGame(const CStr& folder, int32_t quick, CStr& name);
  // The picture of the next save, taken from the back buffer; true when there is one.
  bool GrabScreenshot();
  // The dialog's choice saved or loaded.
  bool SaveToSlot(const SaveSlotChoice& choice);
  bool LoadFromSlot(const SaveSlotChoice& choice);

  // ---- Slots ----
  // The current profile's folder; empty without a chosen profile.
  std::filesystem::path ProfileFolder() const;
  // The next regular slot made: its path and number.
  bool CreateSaveSlot(std::filesystem::path& path, int32_t& number) const;
  // The quick slot to write: the first missing one (made), else the least recently written.
  bool ChooseQuickSaveSlot(std::filesystem::path& path, int32_t& number) const;
  // Every slot of the profile folder, then of "QuickSaves", in listing order; hidden folders
  // (a save's own) and "QuickSaves" itself are left out. False without a profile folder.
  bool ListSlots(std::vector<SaveSlotEntry>& slots) const;
  // Deletes the slot folder with everything in it; only a real folder below the profile
  // folder named as a slot, never through a link.
  bool DeleteSlot(const CStr& folder, bool quick) const;

  rend::TexHandle GetPicture() const { return m_picture; }
  // The file of the running level as save_info.xml names it: the configured level file, or
  // without one the level's folder followed by ".ssl".
  CStr RunningLevelFile() const;

  // Tests: a save stops, as a killed program would, after this many files (0: never).
  void SetStopAfterFiles(int32_t files) { m_stopAfterFiles = files; }

 private:
  bool WriteSlot(const std::filesystem::path& slot, const SaveSlotInfo& info);
  bool WriteSlotFiles(const std::filesystem::path& folder, const SaveSlotInfo& info);
  bool CheckSlot(const std::filesystem::path& slot, SaveSlotInfo& info) const;
  void EnterLevel(const SaveSlotInfo& info);
  void ReleasePicture();

  CVokaris& m_game;
  rend::TexHandle m_picture = rend::INVALID_HANDLE;
  int32_t m_stopAfterFiles = 0;
};

// An eight-digit folder name gives its number; any other name false.
bool ParseSlotNumber(const CStr& name, int32_t& number);
// A name that can be a slot folder: one plain part, no separator, not "." or "..".
bool IsSlotName(const CStr& name);
