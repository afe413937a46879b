/*
 * Writes, finds, checks, loads and deletes the folders that hold a profile's saved games. A save
 * settles on a slot folder, builds its files in a hidden sibling and swaps the two with renames. A
 * load resolves a folder name, checks the slot, then takes down the running level, loads the saved
 * one and sets the shell's state. Code that picks an existing slot to write or load calls
 * RecoverSlot first, since a stopped swap leaves only the ".old" sibling. The picture handle is
 * shared between calls: GrabScreenshot fills it, and a later save writes it out.
 */
#include "viskor/menus/SaveGames.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <system_error>

#include "Server/net/SmartNetManager.h"
#include "Server/net/packets/SimpleNetPacket.h"
#include "Server/param/XmlChildren.h"
#include "core/EngineCfg.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/XmlDocument.h"
#include "core/XmlFileHelpers.h"
#include "engine/scene/vokLevel.h"
#include "platform/sound/CVOKSoundManager.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/ClientLevelGame.h"
#include "viskor/client/ClientXml.h"
#include "viskor/menus/ProfileFiles.h"

namespace fs = std::filesystem;

namespace {

EngineCfg& Cfg() { return g_Kernel->GetEngineCfg(); }

CStr PathText(const fs::path& path) { return CStr(path.string().c_str()); }

// symlink_status does not follow links, so a link to a file is refused like a missing path.
bool IsRealFile(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() == fs::file_type::regular;
}

// The last-write time of the slot's save_info.xml; false when it has none.
bool InfoTime(const fs::path& slot, fs::file_time_type& time) {
  const fs::path info = slot / SaveGames::kInfoFile;
  if (!IsRealFile(info)) return false;
  std::error_code error;
  // On an error this yields the smallest time, the same value a SaveSlotEntry starts with.
  time = fs::last_write_time(info, error);
  return !error;
}

// A folder already there counts as made. Only the last part of the path is created, so the parent
// must exist, and a file of that name makes it fail.
bool MakeFolder(const fs::path& path) {
  if (IsRealFolder(path)) return true;
  std::error_code error;
  return fs::create_directory(path, error) && !error;
}

// Number 7 gives "00000007", the eight-digit form that ParseSlotNumber reads back.
CStr QuickSlotName(int32_t number) { return CStr::format_("%08d", number); }

// The hidden siblings a save writes into and keeps the earlier slot in.
fs::path Sibling(const fs::path& slot, const char* ending) {
  // Slot "00000003" with ".new" gives ".00000003.new" in the same parent folder. The leading dot
  // fails IsSlotName, which keeps these folders out of ListSlots.
  std::string name(".");
  name += slot.filename().string();
  name += ending;
  return slot.parent_path() / name;
}
fs::path NewSibling(const fs::path& slot) { return Sibling(slot, ".new"); }
fs::path OldSibling(const fs::path& slot) { return Sibling(slot, ".old"); }

// A save that stopped between its two renames left the earlier slot beside its place.
void RecoverSlot(const fs::path& slot) {
  const fs::path old = OldSibling(slot);
  std::error_code error;
  // Anything at the slot's place, even a dangling link, means there is nothing to put back. An
  // ".old" folder beside a present slot is left for the next WriteSlot to delete.
  if (fs::exists(fs::symlink_status(slot, error)) || !IsRealFolder(old)) return;
  fs::rename(old, slot, error);
  if (error) VOK_LOG(LOG_INFO, CStr("ERROR: cannot put back the saved game ") + PathText(old) + ": " + error.message().c_str());
}

// The newest of the quick-slot names holding save_info.xml; the first found wins equal times.
bool NewestQuickName(const fs::path& holding, CStr& folder) {
  bool found = false;
  fs::file_time_type newest;
  for (int32_t i = 0; i < SaveGames::kQuickSlots; ++i) {
    const CStr name = QuickSlotName(i);
    // Recovery comes before the time is read, or an interrupted save would be passed over as
    // missing.
    RecoverSlot(holding / name.c_str());
    fs::file_time_type time;
    // With times 10, 30 and 30 in the first three slots the second is chosen. newest has no
    // meaning until found is set, hence the order of the test.
    if (!InfoTime(holding / name.c_str(), time) || (found && time <= newest)) continue;
    found = true;
    newest = time;
    folder = name;
  }
  return found;
}

ref_ptr<XmlDocument> ReadDocument(const fs::path& path, CStr& error) {
  return client_xml::Read(PathText(path), error);
}

}  // namespace

// ---- save_info.xml ----

bool ReadSaveInfoDocument(XmlDocument& document, SaveSlotInfo& info) {
  ref_ptr<XmlNode> element = client_xml::TopElement(document, "info");
  if (!element) return false;
  info.name = client_xml::Attribute(*element, "name");
  info.levelFile = client_xml::Attribute(*element, "file");
  // Just the text "1" means a quick save; other text reads as false.
  info.quick = client_xml::Attribute(*element, "quickSave") == CStr("1");
  return true;
}

// Writes the same three attributes that ReadSaveInfoDocument reads, so the two must change
// together.
ref_ptr<XmlDocument> BuildSaveInfoDocument(const SaveSlotInfo& info) {
  ref_ptr<XmlDocument> document = NewXmlDocument();
  ref_ptr<XmlNode> element = document->CreateNode(XML_ELEMENT, "info");
  document->LinkEndChild(element.get());
  element->SetAttribute("name", info.name.c_str());
  element->SetAttribute("file", info.levelFile.c_str());
  element->SetAttribute("quickSave", info.quick ? "1" : "0");
  return document;
}

// number is set on success alone. "00000012" gives 12, while "12" fails for its length; eight
// digits reach 99999999 at most, which fits int32_t.
bool ParseSlotNumber(const CStr& name, int32_t& number) {
  const char* text = name.c_str();
  if (!text || std::strlen(text) != 8) return false;
  int32_t value = 0;
  for (int i = 0; i < 8; ++i) {
    // The cast matters because isdigit is undefined for negative char values, which non-ASCII
    // folder names can hold.
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    value = value * 10 + (text[i] - '0');
  }
  number = value;
  return true;
}

// The profile names' rule: letters, digits, blanks, '-', '_' and '.', with neither a blank
// nor a dot at either end; so never a separator, "." or "..", nor a hidden folder.
bool IsSlotName(const CStr& name) { return IsProfileName(name); }

// ---- SaveGames ----

SaveGames::SaveGames(CVokaris& game) : m_game(game) {}

SaveGames::~SaveGames() { ReleasePicture(); }

// The handle is dropped even without a renderer, so it cannot be released a second time.
void SaveGames::ReleasePicture() {
  IRenderer* renderer = m_game.GetRenderer();
  if (renderer && m_picture >= 0) renderer->ReleaseTexture(m_picture);
  m_picture = rend::INVALID_HANDLE;
}

// Worked out anew on each call, so a change of profile takes effect at once. Callers must test for
// the empty path: a slot name joined to it would be relative to the working folder.
fs::path SaveGames::ProfileFolder() const {
  const CStr& name = m_game.GetProfile().m_Name;
  if (name.empty()) return {};
  return ::ProfileFolder(m_game.GetStartDir().c_str(), name);
}

// The earlier picture goes first, so a failed grab leaves none. A save does not use the picture
// up: another save without a new grab writes the same one.
bool SaveGames::GrabScreenshot() {
  IRenderer* renderer = m_game.GetRenderer();
  if (!renderer) return false;
  ReleasePicture();
  m_picture = renderer->AddTextureFromBackBuffer(kPictureWidth, kPictureHeight);
  return m_picture >= 0;
}

bool SaveGames::CreateSaveSlot(fs::path& path, int32_t& number) const {
  const fs::path profile = ProfileFolder();
  if (profile.empty() || !IsRealFolder(profile)) return false;
  // Starting at -1 makes the first slot number 0. Gaps are not filled: with "00000000" and
  // "00000004" present the new slot is "00000005".
  int32_t highest = -1;
  std::error_code error;
  fs::directory_iterator entries(profile, error);
  std::size_t seen = 0;
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    // Too many entries is a failure, not a cut-off, because the highest number of a partly read
    // folder could lead to a slot that already exists.
    if (++seen > kMaxSlotEntries) return false;
    int32_t slot = 0;
    if (IsRealFolder(entries->path()) && ParseSlotNumber(CStr(entries->path().filename().string().c_str()), slot)) {
      highest = std::max(highest, slot);
    }
  }
  // After a listing error highest may be too low, and a number above the limit would need nine
  // digits.
  if (error || highest >= kMaxSlotNumber) return false;
  const fs::path made = profile / QuickSlotName(highest + 1).c_str();
  // The folder is made here because WriteSlot renames the slot aside and so needs one to be there.
  if (!MakeFolder(made)) return false;
  path = made;
  number = highest + 1;
  return true;
}

bool SaveGames::ChooseQuickSaveSlot(fs::path& path, int32_t& number) const {
  const fs::path profile = ProfileFolder();
  if (profile.empty() || !IsRealFolder(profile)) return false;
  const fs::path holding = profile / kQuickFolder;
  if (!MakeFolder(holding)) return false;
  int32_t candidate = -1;
  fs::file_time_type oldest;
  for (int32_t i = 0; i < kQuickSlots; ++i) {
    const fs::path slot = holding / QuickSlotName(i).c_str();
    // Must come before the test for a missing slot; otherwise an empty folder would take the place
    // of the earlier save.
    RecoverSlot(slot);
    std::error_code error;
    // The first gap ends the search whatever candidate was found before it, so the missing names
    // are filled before an existing quick save is written over.
    if (!fs::exists(fs::symlink_status(slot, error))) {
      if (!MakeFolder(slot)) return false;
      candidate = i;
      break;
    }
    fs::file_time_type time;
    if (!IsRealFolder(slot) || !InfoTime(slot, time)) continue;
    // With times 50, 20, 40, 60 and 20 slot 1 is taken, since an equal time does not replace it.
    // oldest counts only once there is a candidate.
    if (candidate < 0 || time < oldest) {
      candidate = i;
      oldest = time;
    }
  }
  if (candidate < 0) return false;
  path = holding / QuickSlotName(candidate).c_str();
  number = candidate;
  return true;
}

CStr SaveGames::RunningLevelFile() const {
  // The file the level was loaded from; the level's folder with ".ssl" when it is not known.
  const CStr configured(Cfg().m_levFileName.GetText());
  // The setting's text "Empty" is treated like no text at all.
  if (!configured.empty() && configured != CStr("Empty")) return configured;
  const vokLevel* level = m_game.GetCurrentLevel();
  return level ? level->m_path + ".ssl" : CStr();
}

int32_t SaveGames::SaveGame(CStr& name, const CStr& folder) {
  // The name alone decides this; for a quick save folder is not looked at.
  const bool quick = name.empty();
  const fs::path profile = ProfileFolder();
  // The level game is required here because WriteSlotFiles uses it without a test.
  if (profile.empty() || !IsRealFolder(profile) || !m_game.GetLevelGame()) return 0;
  fs::path slot;
  int32_t number = 0;
  if (quick) {
    if (!ChooseQuickSaveSlot(slot, number)) return 0;
  } else if (folder.empty()) {
    if (!CreateSaveSlot(slot, number)) return 0;
  } else {
    // The quick slots' folder is never a slot of its own: writing one there would take the
    // place of all five.
    if (!IsSlotName(folder) || folder == CStr(kQuickFolder)) return 0;
    slot = profile / folder.c_str();
    // Recover first: a folder made now would hide the ".old" one, and WriteSlot would then delete
    // that earlier save.
    RecoverSlot(slot);
    if (!MakeFolder(slot)) return 0;
  }
  SaveSlotInfo info;
  // Slot numbers start at 0 and shown names at 1, so slot 0 becomes "Quick Save 1".
  info.name = quick ? CStr::format_("%s %d", kQuickName, number + 1) : name;
  info.levelFile = RunningLevelFile();
  info.quick = quick;
  if (!WriteSlot(slot, info)) return 0;
  // The caller's name changes only after the slot is in place.
  if (quick) name = info.name;
  return 1;
}

// The slot folder must exist on entry, even if empty, because it is renamed away before the new
// one comes in. If writing the files fails, the slot has not been touched.
bool SaveGames::WriteSlot(const fs::path& slot, const SaveSlotInfo& info) {
  const fs::path fresh = NewSibling(slot);
  const fs::path old = OldSibling(slot);
  // What a stopped save left is of no use.
  if (IsRealFolder(fresh) && !DeleteDirectoryTree(fresh)) return false;
  if (!MakeFolder(fresh)) return false;
  if (!WriteSlotFiles(fresh, info)) {
    // The test's stop leaves the folder as a killed program would.
    if (m_stopAfterFiles == 0) DeleteDirectoryTree(fresh);
    return false;
  }
  // The slot itself is present here, so this leftover is not the only copy. It has to go because a
  // rename cannot replace a folder that has content.
  if (IsRealFolder(old) && !DeleteDirectoryTree(old)) return false;
  std::error_code error;
  // Between this rename and the next the slot's own name is free; a stop here is what RecoverSlot
  // mends.
  fs::rename(slot, old, error);
  if (error) return false;
  fs::rename(fresh, slot, error);
  if (error) {
    VOK_LOG(LOG_INFO, CStr("ERROR: cannot put the saved game in place: ") + error.message().c_str());
    // If this fails too, the ".old" folder stays and the next RecoverSlot tries again. The log
    // comes first because this call overwrites error.
    fs::rename(old, slot, error);
    return false;
  }
  // The result is not needed: the new save is in place, and the next save to this slot clears a
  // leftover.
  DeleteDirectoryTree(old);
  return true;
}

bool SaveGames::WriteSlotFiles(const fs::path& folder, const SaveSlotInfo& info) {
  // Counts files for the test's stop. With a value of 2 the save stops after the scene when there
  // is a picture, and after the view state when there is none. The last file is not counted.
  int32_t written = 0;
  // True when the test's stop comes after this file.
  const auto stops = [&]() { return m_stopAfterFiles > 0 && ++written >= m_stopAfterFiles; };
  IRenderer* renderer = m_game.GetRenderer();
  // Having no picture is no failure; the slot is then written without one.
  if (m_picture >= 0 && renderer) {
    if (!renderer->SaveTextureToTgaFile(m_picture, (folder / kPictureFile).string().c_str())) return false;
    if (stops()) return false;
  }
  if (!m_game.GetLevelGame()->SaveScene(PathText(folder / kSceneFile))) return false;
  if (stops()) return false;
  if (!m_game.WriteViewState(PathText(folder / kViewFile))) return false;
  if (stops()) return false;
  CStr error;
  // The description goes last, so the slot's time stamp is set when the other files are complete,
  // and a folder without it has no time to be found by.
  if (!WriteXmlFile((folder / kInfoFile).string().c_str(), BuildSaveInfoDocument(info).get(), error)) {
    VOK_LOG(LOG_INFO, CStr("ERROR: cannot write ") + PathText(folder / kInfoFile) + ": " + error);
    return false;
  }
  return true;
}

// The slot's description names a level the file system has, and its scene reads as a scene.
bool SaveGames::CheckSlot(const fs::path& slot, SaveSlotInfo& info) const {
  CStr error;
  ref_ptr<XmlDocument> described = ReadDocument(slot / kInfoFile, error);
  // info may be filled although a later test fails, so it counts only when the method returns
  // true.
  if (!described || !ReadSaveInfoDocument(*described, info) || info.levelFile.empty()) {
    VOK_LOG(LOG_INFO, CStr("ERROR: the saved game ") + PathText(slot) + " has no description " + error);
    return false;
  }
  FileSystem* files = g_Kernel->GetFileSystem();
  if (!files || !files->Exists(info.levelFile.c_str())) {
    VOK_LOG(LOG_INFO, CStr("ERROR: the saved game's level ") + info.levelFile + " is missing");
    return false;
  }
  // Read just to prove that it parses and has its top element; the document is then dropped, and
  // LoadLevel is given the slot's path.
  ref_ptr<XmlDocument> scene = ReadDocument(slot / kSceneFile, error);
  if (!scene || !client_xml::TopElement(*scene, "Scene")) {
    VOK_LOG(LOG_INFO, CStr("ERROR: the saved game's scene cannot be read ") + error);
    return false;
  }
  return true;
}

int32_t SaveGames::LoadGame(const CStr& folder, int32_t quick, CStr& name) {
  const fs::path profile = ProfileFolder();
  if (profile.empty()) return 0;
  const fs::path holding = quick ? profile / kQuickFolder : profile;
  if (!IsRealFolder(holding)) return 0;
  CStr chosen = folder;
  // An empty folder with quick 0 searches the same five names, "00000000" to "00000004", in the
  // profile folder itself.
  if (chosen.empty() && !NewestQuickName(holding, chosen)) return 0;
  if (!IsSlotName(chosen)) return 0;
  const fs::path slot = holding / chosen.c_str();
  RecoverSlot(slot);
  SaveSlotInfo info;
  if (!IsRealFolder(slot) || !CheckSlot(slot, info)) return 0;
  if (vokSoundManager && Cfg().m_sndEnable.GetInt() && Cfg().m_musEnable.GetInt()) {
    vokSoundManager->StopIDSound(static_cast<int32_t>(m_game.GetState().musicHandle));
  }
  // Failures before this point leave the running game alone. From here on a 0 can come after the
  // old level is gone.
  m_game.ClearScreen();
  name = info.name;
  // Must be worked out before EnterLevel stores the new file in the same setting. For the same
  // level GameDone and GameInit are both skipped.
  const bool otherLevel = info.levelFile != CStr(Cfg().m_levFileName.GetText());
  if (m_game.IsGameInitialised()) {
    m_game.CleanLevel(otherLevel);
    if (otherLevel) m_game.GameDone();
  }
  if (otherLevel && !m_game.GameInit()) return 0;
  const CStr levelName = CVokaris::LevelNameFromPath(info.levelFile);
  m_game.PrepareLoadingScreen(levelName);
  SmartNetManager& net = m_game.GetNetManager();
  if (m_game.GetState().netMode == 0) net.Start(SmartNetManager::MODE_LOCAL);
  if (!m_game.LoadLevel(info.levelFile, PathText(slot), 0, otherLevel)) return 0;
  EnterLevel(info);
  return 1;
}

void SaveGames::EnterLevel(const SaveSlotInfo& info) {
  GameShell& shell = m_game.GetGameShell();
  // Tested before GameMode is overwritten below, since it tells whether the load came from the
  // main menu.
  if (GameMode == GS_MENU) {
    shell.HideMainMenu();
    shell.OpenGameMenuPage(CStr("main"));
    if (!m_game.SkipsMenuLevel()) m_game.GetRememberedSettings().Save();
  }
  GameMode = GS_SUSPENDED;
  // RunningLevelFile and the next load's comparison read this setting, so it must name the level
  // now running.
  Cfg().m_levFileName.SetValue(info.levelFile.c_str());
  CVokaris::State& state = m_game.GetState();
  state.playingCampaign = m_game.GetLoadedCampaignFlag();
  // Outside a campaign the chosen level is cleared, so no earlier choice stays behind.
  state.chosenLevel = state.playingCampaign ? CVokaris::LevelNameFromPath(info.levelFile) : CStr();
  CServerPacket render;
  render.hdr.ObjID = -1;
  render.hdr.Command = SRV_CMD_START_CLIENT_RENDER;
  if (SmartNetManager* net = SmartNetManager::g_NetManager) net->Send(-1, &render.hdr, -1);
}

bool SaveGames::SaveToSlot(const SaveSlotChoice& choice) {
  // SaveGame may write to its name, so it gets a copy. choice.flag is not read: a named choice
  // with an empty folder becomes a new regular slot, even when it came from a quick row.
  CStr name = choice.name;
  return SaveGame(name, choice.folder) == 1;
}

bool SaveGames::LoadFromSlot(const SaveSlotChoice& choice) {
  CStr name;
  return LoadGame(choice.folder, choice.flag, name) == 1;
}

bool SaveGames::ListSlots(std::vector<SaveSlotEntry>& slots) const {
  const fs::path profile = ProfileFolder();
  if (profile.empty() || !IsRealFolder(profile)) return false;
  for (const bool quick : {false, true}) {
    const fs::path holding = quick ? profile / kQuickFolder : profile;
    std::error_code error;
    // A missing "QuickSaves" folder sets error and skips the loop; the listing still succeeds with
    // the regular slots.
    fs::directory_iterator entries(holding, error);
    std::size_t seen = 0;
    // At the limit the list is cut short without failing, unlike in CreateSaveSlot. Skipped
    // entries count too.
    for (; !error && entries != fs::directory_iterator() && seen < kMaxSlotEntries; entries.increment(error), ++seen) {
      const CStr folder(entries->path().filename().string().c_str());
      if (!IsRealFolder(entries->path()) || !IsSlotName(folder) || (!quick && folder == CStr(kQuickFolder))) continue;
      SaveSlotEntry entry;
      entry.folder = folder;
      entry.quick = quick;
      entry.path = entries->path();
      if (InfoTime(entry.path, entry.time)) {
        CStr readError;
        ref_ptr<XmlDocument> document = ReadDocument(entry.path / kInfoFile, readError);
        // A slot whose description cannot be read is still listed, with its time but without
        // hasInfo.
        entry.hasInfo = document && ReadSaveInfoDocument(*document, entry.info);
        if (!document) VOK_LOG(LOG_INFO, CStr("cannot load ") + PathText(entry.path / kInfoFile) + " err: " + readError);
      }
      slots.push_back(std::move(entry));
    }
  }
  return true;
}

bool SaveGames::DeleteSlot(const CStr& folder, bool quick) const {
  const fs::path profile = ProfileFolder();
  if (profile.empty() || !IsSlotName(folder)) return false;
  // "QuickSaves" passes as a slot name, so without this test one call could delete all the quick
  // saves.
  if (!quick && folder == CStr(kQuickFolder)) return false;
  const fs::path slot = (quick ? profile / kQuickFolder : profile) / folder.c_str();
  int32_t number = 0;
  // An eight-digit name is enough, which lets an unfinished slot be deleted. A folder with another
  // name must hold save_info.xml to count as a slot.
  if (!ParseSlotNumber(folder, number) && !IsRealFile(slot / kInfoFile)) return false;
  return DeleteDirectoryTree(slot);
}
