// The client's tables from a modder's files: the input is served, from memory, as
// data\levels.xml, as an extra level description, as data\campaigns.xml, as
// data\if\ico\ico.xml and as data\video\video.xml; the level table is loaded with every list
// and campaign query, the icon table is loaded, asked and released on the recording renderer,
// the video list is loaded with its lists and level lookups.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Server/player/GProfile.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "fuzz/FuzzInput.h"
#include "support/FakeRenderer.h"
#include "tools/gdppack/GdpWriter.h"
#include "viskor/menus/LevelTable.h"
#include "viskor/menus/VideoList.h"
#include "viskor/ui_game/IconTable.h"

namespace {

int SilentBox(const CStrW&, const CStrW&, int32_t) { return 1; }

// The file system holds the input under every name the tables read, and a level file for
// the descriptions to find.
void Serve(const uint8_t* data, std::size_t size) {
  const std::vector<uint8_t> input(data, data + size);
  gdp::GdpWriter files;
  for (const char* name : {"data\\levels.xml", "data\\campaigns.xml", "data\\if\\ico\\ico.xml", "data\\extra.map",
                           "data\\video\\video.xml"}) {
    files.Add(name, input, gdp::Storage::Plain);
  }
  files.Add("data\\maps\\a.ssl", std::vector<uint8_t>{'x'}, gdp::Storage::Plain);
  FileSystem& fileSystem = *Kernel::Instance()->GetFileSystem();
  fileSystem.Clear();
  // An empty source list marks the file system loaded, so the description search runs.
  fileSystem.LoadList("0\n", false);
  fileSystem.AddPack("fuzz.gdp", files.Build());
}

void QueryLevels(LevelTable& table) {
  std::vector<CStr> files;
  std::vector<CStr> names;
  std::vector<CStrW> captions;
  std::vector<CStrW> descriptions;
  std::vector<int32_t> players;
  table.ListSingleLevels(files, captions, names, true);
  table.ListSingleLevels(files, captions, names, false);
  table.ListNetLevels(files, captions, players, &descriptions, &names);
  for (bool stop : {false, true}) {
    table.ListCampaignLevels("c1", files, captions, names, stop, true);
    table.GetNextCampaignLevel("c1", "a", stop);
    table.GetPrevCampaignLevel("c1", "a", stop);
  }
}

void QueryVideos() {
  VideoList videos;
  videos.Load();
  std::vector<CStr> files;
  std::vector<CStrW> captions;
  videos.ListCommon(files, captions);
  GProfile profile;
  profile.m_Name = "fuzz";
  profile.m_Levels[CStr("a")];
  videos.ListProfile(&profile, files, captions);
  for (bool beforeGame : {false, true}) videos.FindLevelVideo("a", beforeGame);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Kernel::Instance();
  Serve(data, size);

  LevelTable levels(&SilentBox);
  levels.LoadLevels([] {});
  QueryLevels(levels);

  static FakeRenderer renderer;
  renderer.RecordCalls(false);
  IconTable icons(renderer, &SilentBox);
  for (const char* name : {"a", "", "Win"}) {
    volatile rend::TexHandle seen = icons.GetTexture(name, 0);
    seen = icons.GetTexture(name, 1);
    (void)seen;
  }
  icons.Release();
  QueryVideos();
  return 0;
}
