#pragma once
// The sample game's data as the program serves it, from the source tree: while it lives, the
// working folder is the repository and the engine's file system reads its "data" folder.

#include <filesystem>

#include "Server/support/StubServerEngine.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"

class SampleDataFolder {
 public:
  SampleDataFolder() : m_previous(std::filesystem::current_path()) {
    std::filesystem::current_path(VISKORD_SOURCE_DIR);
    FileSystem* files = Kernel::Instance()->GetFileSystem();
    files->Clear();
    files->AddDirectory("data", "*.*");
  }
  ~SampleDataFolder() {
    Kernel::Instance()->GetFileSystem()->Clear();
    std::filesystem::current_path(m_previous);
  }
  SampleDataFolder(const SampleDataFolder&) = delete;
  SampleDataFolder& operator=(const SampleDataFolder&) = delete;

  // The stub engine serves the sample level greenvale's models and scene; false when the
  // engine's model list does not load.
  static bool ServeGreenvale(StubServerEngine& engine) {
    if (!engine.AddServerList("data\\models\\servers.xml")) return false;
    engine.Level.Path = "data\\maps\\greenvale";
    engine.Level.PassMapSize = 2;
    engine.Level.ServerDyn = "scene.xml";
    engine.Level.ServerGameObj = "data\\maps\\greenvale\\models.xml";
    return true;
  }

 private:
  std::filesystem::path m_previous;
};
