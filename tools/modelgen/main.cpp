// modelgen: writes a GSM static model of a unit cube.
//
//   modelgen [--plain] [--version N] [--collision] [--loadpoint X Y Z] TEXTURE OUTPUT.gsm
//
// Tagged files take versions 1 to 3 (default 3), plain files 2 or 3. --collision gives a
// version-3 file the cube itself as its collision mesh; each --loadpoint adds a load point
// (version 2 and later).

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/common/FileReplace.h"
#include "tools/modelgen/GsmWriter.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: modelgen [--plain] [--version N] [--collision] [--loadpoint X Y Z] TEXTURE OUTPUT.gsm\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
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
