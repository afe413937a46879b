// The player profiles as the menus make and list them. The input gives a typed name, a mage's
// name and the bytes of a profile file. The name goes through the name check (a name that
// passes names a folder directly below data/profiles); the new player's document made for it
// is written into memory, parsed again and read as a profile, which must give the name back.
// The file bytes are read as a chosen profile's file is read. Every run lists one profiles
// folder set up once with hostile contents (links out and in circles, a profile file that is
// a folder or a link, names that are paths or markup): only the plain profile folders show.
// Nothing is written to the disk after the set-up.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Server/player/GProfile.h"
#include "core/Kernel.h"
#include "core/XmlDocument.h"
#include "fuzz/FuzzInput.h"
#include "viskor/menus/ProfileFiles.h"

namespace {

namespace fs = std::filesystem;

void Trap(const CStr&, const CStr&) { __builtin_trap(); }

void WriteFile(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << "<Profile name=\"x\"/>";
}

// The game folder with its profiles, made once; removed at exit.
struct State {
  State() {
    g_Kernel->SetAssertHandler(Trap);
    char pattern[] = "/tmp/fuzz_profilefolders.XXXXXX";
    root = mkdtemp(pattern) ? pattern : "";
    const fs::path profiles = ProfilesFolder(root);
    for (const char* name : {"Alice", "Dotted.name", "lower"}) WriteFile(profiles / name / "Profile.xml");
    WriteFile(profiles / "bad|name" / "Profile.xml");
    WriteFile(profiles / " blank" / "Profile.xml");
    WriteFile(profiles / "a@ff00ff00" / "Profile.xml");
    WriteFile(profiles / "NotAFolder");
    WriteFile(fs::path(root) / "outside" / "Profile.xml");
    fs::create_directories(profiles / "Empty");
    fs::create_directories(profiles / "XmlIsFolder" / "Profile.xml");
    fs::create_directories(profiles / "XmlIsLink");
    fs::create_symlink(fs::path(root) / "outside" / "Profile.xml", profiles / "XmlIsLink" / "Profile.xml");
    fs::create_directory_symlink(fs::path(root) / "outside", profiles / "Linked");
    fs::create_directory_symlink(profiles / "Loop", profiles / "Loop");
    fs::create_directory_symlink("..", profiles / "Up");
  }
  ~State() {
    std::error_code error;
    if (!root.empty()) fs::remove_all(root, error);
  }
  std::string root;
};

State& Shared() {
  static State state;
  return state;
}

// The first bytes up to a zero byte, at most limit of them; the rest stays in the input.
std::string Take(const uint8_t*& data, std::size_t& size, std::size_t limit) {
  std::string text;
  while (size > 0 && text.size() < limit) {
    const char c = static_cast<char>(*data++);
    --size;
    if (c == '\0') break;
    text.push_back(c);
  }
  return text;
}

void CheckName(const std::string& root, const CStr& name) {
  const fs::path folder = ProfileFolder(root, name);
  if (!IsProfileName(name)) {
    if (!folder.empty()) __builtin_trap();
    return;
  }
  if (folder.parent_path() != ProfilesFolder(root).lexically_normal()) __builtin_trap();
  if (folder.filename() == "." || folder.filename() == "..") __builtin_trap();
}

void CheckNewPlayersFile(const CStr& name, const CStr& modelName) {
  fuzzing::StringSink sink;
  if (!BuildProfileDocument(name, modelName)->Save(&sink)) return;
  ref_ptr<XmlDocument> document = fuzzing::ReadServedXml("profile.xml", sink.Bytes());
  GProfile profile;
  if (!document || !profile.ReadDocument(document.get(), nullptr)) {
    if (IsProfileName(name)) __builtin_trap();
    return;
  }
  if (IsProfileName(name) && (profile.m_Name != name || profile.m_Title != name)) __builtin_trap();
}

void ReadProfileFile(const uint8_t* data, std::size_t size) {
  ref_ptr<XmlDocument> document = fuzzing::ReadServedXml("profile.xml", data, size);
  GProfile profile;
  if (document) profile.ReadDocument(document.get(), nullptr);
}

void CheckListing(const std::string& root) {
  std::vector<CStr> names;
  if (!EnumProfiles(root, names)) __builtin_trap();
  if (names.size() != 3) __builtin_trap();
  for (const CStr& name : names) {
    if (!IsProfileName(name)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  State& state = Shared();
  if (state.root.empty()) return 0;
  const CStr name(Take(data, size, kMaxProfileNameLength + 8).c_str());
  const CStr modelName(Take(data, size, 64).c_str());
  CheckName(state.root, name);
  CheckNewPlayersFile(name, modelName);
  ReadProfileFile(data, size);
  CheckListing(state.root);
  return 0;
}
