// videogen: writes the sample videos of the data, ASF files made with FFmpeg's encoders, and
// the video list that names them.
//
//   videogen DATA_FOLDER          (or: make samples)
//
// The videos go to video/intro.asf and video/credits.wmv below DATA_FOLDER, the list to
// video/video.xml; the folder is made as needed and existing files are replaced.

#include <cstdio>
#include <string>

#include "tools/common/FileReplace.h"
#include "tools/videogen/AsfEncoder.h"
#include "tools/videogen/VideoArt.h"

namespace {

// The videos the main menu always offers, the campaign's first level's before it starts and
// each campaign level's after it is won.
constexpr const char* kVideoList =
    "<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\" ?>\n"
    "<Video>\n"
    "    <Item name=\"intro\" file=\"data\\video\\intro.asf\" diz=\"Dawn over the valley\" map=\"\" common=\"1\""
    " beforeGame=\"0\" />\n"
    "    <Item name=\"credits\" file=\"data\\video\\credits.wmv\" diz=\"Those who made the valley\" map=\"\""
    " common=\"1\" beforeGame=\"0\" />\n"
    "    <Item name=\"ford_start\" file=\"data\\video\\intro.asf\" diz=\"The valley campaign begins\" map=\"ford\""
    " common=\"0\" beforeGame=\"1\" />\n"
    "    <Item name=\"ford_won\" file=\"data\\video\\intro.asf\" diz=\"The farmers are gathered\" map=\"ford\""
    " common=\"0\" beforeGame=\"0\" />\n"
    "    <Item name=\"ridge_won\" file=\"data\\video\\credits.wmv\" diz=\"The raids are over\" map=\"ridge\""
    " common=\"0\" beforeGame=\"0\" />\n"
    "</Video>\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: videogen DATA_FOLDER\n");
    return 2;
  }
  const std::string intro = videogen::EncodeSampleVideo();
  const std::string credits = videogen::EncodeVideo(videogen::DrawCreditsFrame, true);
  if (intro.empty() || credits.empty()) return 1;
  const bool written = toolfiles::WriteFileBelow("videogen", argv[1], "video/intro.asf", intro) &&
                       toolfiles::WriteFileBelow("videogen", argv[1], "video/credits.wmv", credits) &&
                       toolfiles::WriteFileBelow("videogen", argv[1], "video/video.xml", kVideoList);
  return written ? 0 : 1;
}
