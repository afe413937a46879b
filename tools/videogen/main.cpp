// videogen: writes the sample video of the data, an ASF file made with FFmpeg's encoders.
//
//   videogen DATA_FOLDER          (or: make samples)
//
// The video goes to video/intro.asf below DATA_FOLDER; the folder is made as needed and an
// existing file is replaced.

#include <cstdio>

#include "tools/common/FileReplace.h"
#include "tools/videogen/AsfEncoder.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: videogen DATA_FOLDER\n");
    return 2;
  }
  const std::string video = videogen::EncodeSampleVideo();
  if (video.empty()) return 1;
  return toolfiles::WriteFileBelow("videogen", argv[1], "video/intro.asf", video) ? 0 : 1;
}
