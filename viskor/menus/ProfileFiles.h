#pragma once
// The player profiles on disk: one folder per player below data/profiles of the start folder,
// holding the player's Profile.xml. A profile name typed by the player or found on disk is
// never taken as a path: it must pass IsProfileName, so that the folder it names lies
// directly below data/profiles. Links inside the folder are never followed: a linked folder
// is not listed, and deleting removes the link, never what it points at.
//
// These operations show no message: they return what went wrong, and the menus say it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/ref_ptr.h"
#include "core/stringvok.h"
#include "viskor/client/ProfileName.h"

class XmlDocument;

// A listing reads at most this many entries of data/profiles, and a deletion at most this
// many entries and this depth below the folder it deletes: the folders are the player's.
inline constexpr std::size_t kMaxProfileEntries = 4096;
inline constexpr int32_t kMaxDeleteDepth = 16;

// A real folder, not a link to one.
bool IsRealFolder(const std::filesystem::path& path);

// data/profiles below the start folder.
std::filesystem::path ProfilesFolder(const std::string& startDir);
// The folder of the named profile; empty when the name is refused.
std::filesystem::path ProfileFolder(const std::string& startDir, const CStr& name);
// The profile file inside a profile folder, whatever the letter case of its name; empty when
// the folder holds no regular file of that name.
std::filesystem::path FindProfileFile(const std::filesystem::path& folder);

// Appends the names of the profiles (real folders with a profile file whose names pass
// IsProfileName), in the order the folder gives them. False, with a log line, when
// data/profiles is missing or not a folder.
bool EnumProfiles(const std::string& startDir, std::vector<CStr>& list);

// Deletes the folder with everything below it, links as links. False when the path is a link
// or not a folder, when the tree is deeper or larger than the limits, or when anything stays.
bool DeleteDirectoryTree(const std::filesystem::path& path);

// The profile file of a new player: Profile with name, modelName and title, and its
// GameSettings with DialogPause "0".
ref_ptr<XmlDocument> BuildProfileDocument(const CStr& name, const CStr& modelName);

// What CreateProfileFiles ran into.
enum class ProfileCreateError {
  NONE,
  BAD_NAME,       // the name is not a profile name
  EXISTS,         // a profile of that exact name is listed
  FOLDER,         // the folder could not be made (detail: the system's words)
  FILE_CREATE,    // the profile file could not be written (detail: its path)
};

struct ProfileCreateResult {
  ProfileCreateError error = ProfileCreateError::NONE;
  std::string detail;
};

// Makes the folder and writes its profile file through a temporary file renamed into place.
// A failure after the folder was made removes the folder again.
ProfileCreateResult CreateProfileFiles(const std::string& startDir, const CStr& name, const CStr& modelName);
