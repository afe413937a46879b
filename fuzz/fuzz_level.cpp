// The level's text files, read from memory: the first byte picks the reader, the rest is the
// file. 0: the level file into one level object; 1: the tiles file of a level of one scene
// cell; 2: the tile set "TileInfo.xml", read with a fixed tiles file that uses three of its
// textures. The level object and the landscape live as long as the process, so every run
// starts from what the runs before it left (alpha sets are read once and kept, as in a game
// that loads one level after another).

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Kernel.h"
#include "engine/scene/Landscape.h"
#include "engine/scene/vokLevel.h"
#include "fuzz/FuzzInput.h"
#include "support/FakeRenderer.h"
#include "tools/gdppack/GdpWriter.h"

namespace {

void Trap(const CStr&, const CStr&) { __builtin_trap(); }

struct State {
  State() {
    g_Kernel->SetAssertHandler(Trap);
    land.SetLevel(&level);
    land.AllocateMaps(1);
  }
  FakeRenderer renderer;
  vokLevel level;
  Landscape land{&renderer};
  LevelCamera camera;
};

std::string FixedTilesFile() {
  std::string text = "t u";
  const char* const names[3] = {" g.tga 0", " r.tga 1", " s.tga 2"};
  for (int k = 0; k < 16; ++k) text += names[k % 3];
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  State& state = fuzzing::Kept<State>();
  // The recording renderer would otherwise keep every call of every run.
  state.renderer.ClearCalls();
  const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  gdp::GdpWriter files;
  switch (data[0] % 3) {
    case 0:
      fuzzing::ServeFile("level.ssl", body);
      state.level.LoadLevel("level.ssl", state.camera);
      break;
    case 1:
      fuzzing::ServeFile("tiles.txt", body);
      state.land.ReadTiles("tiles.txt");
      break;
    default: {
      const std::string tiles = FixedTilesFile();
      files.Add("tiles.txt", std::vector<uint8_t>(tiles.begin(), tiles.end()), gdp::Storage::Plain);
      files.Add("t/TileInfo.xml", std::vector<uint8_t>(body.begin(), body.end()), gdp::Storage::Plain);
      fuzzing::ServeFiles(files);
      state.land.ReadTiles("tiles.txt");
      break;
    }
  }
  return 0;
}
