/*
 * Lists, finds, creates and deletes player profiles as folders on disk. Names become paths through
 * ProfileFolder, which yields an empty path for a refused name, and the other steps treat that
 * path as a failure. Creation checks the name against the folders already there, makes the folder,
 * writes the file and deletes the folder again if the writing fails. Nothing is remembered between
 * calls: each one reads the disk anew.
 */
#include "viskor/menus/ProfileFiles.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "Server/param/XmlChildren.h"
#include "core/Log.h"
#include "core/XmlDocument.h"
#include "core/XmlFileHelpers.h"

namespace fs = std::filesystem;

namespace {

std::string Lowered(const std::string& text) {
  std::string lowered = text;
  // The unsigned char parameter matters: std::tolower is undefined for a negative char, which
  // letters outside ASCII can be.
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
  return lowered;
}

// An entry of the profiles folder whose name differs from the name only in letter case: the
// game's files are found whatever their case, so both would be the same profile.
bool HasFolderOfCaseBlindName(const fs::path& profiles, const CStr& name) {
  const std::string wanted = Lowered(name.c_str());
  std::error_code error;
  fs::directory_iterator entries(profiles, error);
  std::size_t seen = 0;
  // A failed open or step sets the error and ends the loop, so a folder that cannot be read counts
  // as holding no such name.
  for (; !error && entries != fs::directory_iterator() && seen < kMaxProfileEntries; entries.increment(error), ++seen) {
    if (Lowered(entries->path().filename().string()) == wanted) return true;
  }
  return false;
}

// Empties the folder from the inside out, then removes it. The budget is shared by the whole tree
// through the reference: 4096 entries pass and the next one gives false. Nothing is restored on
// failure, so entries deleted before it stay deleted.
bool DeleteTree(const fs::path& path, int32_t depth, std::size_t& budget) {
  if (depth > kMaxDeleteDepth) return false;
  std::error_code error;
  fs::directory_iterator entries(path, error);
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    if (budget == 0) return false;
    --budget;
    const fs::path entry = entries->path();
    if (IsRealFolder(entry)) {
      if (!DeleteTree(entry, depth + 1, budget)) return false;
      continue;
    }
    // A file, or a link of any kind: the link itself goes.
    fs::remove(entry, error);
    if (error) return false;
  }
  if (error) return false;
  return fs::remove(path, error) && !error;
}

}  // namespace

// symlink_status looks at the link itself, where status would report its target. A missing path
// gives false as well.
bool IsRealFolder(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() == fs::file_type::directory;
}

fs::path ProfilesFolder(const std::string& startDir) { return fs::path(startDir) / "data" / "profiles"; }

fs::path ProfileFolder(const std::string& startDir, const CStr& name) {
  if (!IsProfileName(name)) return {};
  // Both paths are normalized so that the parent comparison below can match: a start folder of "."
  // gives "data/profiles", and the name "Ann" gives "data/profiles/Ann".
  const fs::path profiles = ProfilesFolder(startDir).lexically_normal();
  const fs::path folder = (profiles / name.c_str()).lexically_normal();
  // The characters allowed already keep the name a single part; this states what the name
  // check is for.
  if (folder.parent_path() != profiles) return {};
  return folder;
}

fs::path FindProfileFile(const fs::path& folder) {
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  std::size_t seen = 0;
  for (; !error && entries != fs::directory_iterator() && seen < kMaxProfileEntries; entries.increment(error), ++seen) {
    if (Lowered(entries->path().filename().string()) != "profile.xml") continue;
    // A folder or link of that name is passed over, and the search goes on.
    if (fs::symlink_status(entries->path(), error).type() == fs::file_type::regular) return entries->path();
  }
  return {};
}

bool EnumProfiles(const std::string& startDir, std::vector<CStr>& list) {
  const fs::path profiles = ProfilesFolder(startDir);
  if (!IsRealFolder(profiles)) {
    VOK_LOG(LOG_INFO, "ERROR: missing data\\Profiles directory.");
    return false;
  }
  std::error_code error;
  fs::directory_iterator entries(profiles, error);
  std::size_t seen = 0;
  // The limit counts all entries, stray files included, not just profiles.
  for (; !error && entries != fs::directory_iterator() && seen < kMaxProfileEntries; entries.increment(error), ++seen) {
    const CStr name(entries->path().filename().string().c_str());
    if (!IsProfileName(name) || !IsRealFolder(entries->path())) continue;
    if (!FindProfileFile(entries->path()).empty()) list.push_back(name);
  }
  // An error partway through also ends here, with the names found so far.
  return true;
}

// The empty path of a refused name is no real folder, so it fails here before anything is deleted.
bool DeleteDirectoryTree(const fs::path& path) {
  if (!IsRealFolder(path)) return false;
  std::size_t budget = kMaxProfileEntries;
  return DeleteTree(path, 0, budget);
}

ref_ptr<XmlDocument> BuildProfileDocument(const CStr& name, const CStr& modelName) {
  // Saving adds the declaration, version "1.0" and encoding "windows-1251".
  ref_ptr<XmlDocument> document = NewXmlDocument();
  ref_ptr<XmlNode> profile = document->CreateNode(XML_ELEMENT, "Profile");
  document->LinkEndChild(profile.get());
  profile->SetAttribute("name", name.c_str());
  profile->SetAttribute("modelName", modelName.c_str());
  profile->SetAttribute("title", name.c_str());
  ref_ptr<XmlNode> settings = xml_children::AddChild(document.get(), profile.get(), "GameSettings");
  settings->SetAttribute("DialogPause", CStr::format_("%d", 0).c_str());
  return document;
}

ProfileCreateResult CreateProfileFiles(const std::string& startDir, const CStr& name, const CStr& modelName) {
  const fs::path folder = ProfileFolder(startDir, name);
  if (folder.empty()) return {ProfileCreateError::BAD_NAME, {}};
  std::vector<CStr> existing;
  EnumProfiles(startDir, existing);
  // If "Ann" is a profile, asking for "Ann" gives EXISTS, while "ann" gets past this test and
  // gives FOLDER below. A folder "Ann" without a profile file also gives FOLDER.
  if (std::find(existing.begin(), existing.end(), name) != existing.end()) return {ProfileCreateError::EXISTS, {}};
  if (HasFolderOfCaseBlindName(folder.parent_path(), name)) {
    return {ProfileCreateError::FOLDER, std::make_error_code(std::errc::file_exists).message()};
  }
  std::error_code error;
  // create_directory returns false without an error when the folder is already there, so the error
  // is filled in to give the menu some text.
  if (!fs::create_directory(folder, error)) {
    if (!error) error = std::make_error_code(std::errc::file_exists);
    return {ProfileCreateError::FOLDER, error.message()};
  }
  const fs::path file = folder / "Profile.xml";
  CStr writeError;
  if (!WriteXmlFile(file.string().c_str(), BuildProfileDocument(name, modelName).get(), writeError)) {
    VOK_LOG(LOG_INFO, CStr("ERROR: cannot write ") + file.string().c_str() + ": " + writeError);
    // Without this, the leftover folder would make the next attempt at the same name fail as
    // already existing.
    DeleteDirectoryTree(folder);
    return {ProfileCreateError::FILE_CREATE, file.string()};
  }
  return {};
}
