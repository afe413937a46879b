// modelgen: writes a GSM static model of a unit cube, or the sample game's static props.
//
//   modelgen [--plain] [--version N] [--collision] [--loadpoint X Y Z] TEXTURE OUTPUT.gsm
//   modelgen --samples DATA_FOLDER
//
// Tagged files take versions 1 to 3 (default 3), plain files 2 or 3. --collision gives a
// version-3 file the cube itself as its collision mesh; each --loadpoint adds a load point
// (version 2 and later).
//
// --samples writes DATA_FOLDER/models: each prop's GSM file, texture (BMP) and footprint
// (".raw"), and the StaticModels list "staticmodels.xml"; the soldier, the peasant and the wolf
// of DATA_FOLDER/models/units (SAM models, textures, ".mrk" marker masks, AnimatedModels list
// "animatedmodels.xml") and their sounds under DATA_FOLDER/sounds; the interface sounds under
// DATA_FOLDER/sounds/interface; the client's footstep and thunder under DATA_FOLDER/sounds and the
// music tracks under DATA_FOLDER/music. The server lists beside them are written by hand. scripts/samples.sh runs it on the repository's data folder.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/common/FileReplace.h"
#include "tools/modelgen/GsmWriter.h"
#include "tools/modelgen/SampleInterfaceSounds.h"
#include "tools/modelgen/SampleModels.h"
#include "tools/modelgen/SampleMusic.h"
#include "tools/modelgen/SampleUnits.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: modelgen [--plain] [--version N] [--collision] [--loadpoint X Y Z] TEXTURE OUTPUT.gsm\n"
               "       modelgen --samples DATA_FOLDER\n");
  return 2;
}

bool WriteOrSay(bool written, const std::string& path) {
  if (!written) std::fprintf(stderr, "modelgen: cannot write %s\n", path.c_str());
  return written;
}

int WriteSamples(const std::filesystem::path& dataFolder) {
  const std::filesystem::path folder = dataFolder / "models";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  const std::vector<samples::SampleModel> models = samples::SampleModels();
  for (const samples::SampleModel& model : models) {
    const std::string stem = (folder / model.fileStem).string();
    const std::string footprint(model.footprint.begin(), model.footprint.end());
    if (!WriteOrSay(samples::WriteGsm(model, stem + ".gsm"), stem + ".gsm") ||
        !WriteOrSay(toolfiles::WriteFileReplacing(stem + ".bmp", samples::BmpFile(model.texture)), stem + ".bmp") ||
        !WriteOrSay(toolfiles::WriteFileReplacing(stem + ".raw", footprint), stem + ".raw")) {
      return 1;
    }
  }
  const std::string list = (folder / "staticmodels.xml").string();
  if (!WriteOrSay(toolfiles::WriteFileReplacing(list, samples::StaticModelsXml(models, "data\\models")), list)) return 1;
  const bool units = samples::WriteUnitSamples(dataFolder.string());
  return units && samples::WriteInterfaceSounds(dataFolder.string()) &&
                 samples::WriteMusicAndClientSounds(dataFolder.string())
             ? 0
             : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "--samples") return args.size() == 2 ? WriteSamples(args[1]) : Usage();
  bool plain = false;
  bool collision = false;
  int version = 3;
  std::vector<gsm::LoadPoint> loadPoints;
  std::size_t i = 0;
  for (; i < args.size() && args[i].rfind("--", 0) == 0; ++i) {
    if (args[i] == "--plain") {
      plain = true;
    } else if (args[i] == "--collision") {
      collision = true;
    } else if (args[i] == "--version" && i + 1 < args.size()) {
      version = std::atoi(args[++i].c_str());
    } else if (args[i] == "--loadpoint" && i + 3 < args.size()) {
      gsm::LoadPoint point;
      for (float& coordinate : point.position) coordinate = std::strtof(args[++i].c_str(), nullptr);
      loadPoints.push_back(point);
    } else {
      return Usage();
    }
  }
  if (args.size() - i != 2) return Usage();
  const bool versionKnown = plain ? (version == 2 || version == 3) : (version >= 1 && version <= 3);
  if (!versionKnown) return Usage();

  gsm::Mesh mesh = gsm::Cube(args[i]);
  mesh.loadPoints = loadPoints;
  if (collision) {
    mesh.collisionVertices = mesh.vertices;
    mesh.collisionIndexes = mesh.indexes;
  }
  const std::string& output = args[i + 1];
  const bool written = plain ? toolfiles::WriteFileReplacing(output, gsm::PlainBytes(mesh, static_cast<uint32_t>(version)))
                             : gsm::WriteTagged(output, gsm::TaggedChunks(mesh, version), version);
  if (!written) {
    std::fprintf(stderr, "modelgen: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
