// Every video the sample's video list names is one the video layer decodes: each plays,
// gives a picture that is not a plain colour, and runs to its end.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>

#include "core/XmlDocument.h"
#include "engine/video/TextureRenderer.h"
#include "engine/video/VideoPlayer.h"
#include "support/AppHarness.h"

namespace {

using testing_support::AppHarness;
using testing_support::AppHarnessOptions;
using testing_support::TestImage;

// A bound on a broken decoder, far above the sample videos' length.
constexpr auto kVideoListPlayBound = std::chrono::seconds(60);

std::set<std::string> ListedVideoFiles() {
  std::set<std::string> files;
  ref_ptr<XmlDocument> document = ReadXmlFile("data\\video\\video.xml", nullptr);
  if (!document) return files;
  ref_ptr<XmlNode> item = document->CreateNode(XML_NONE, nullptr);
  if (!document->FirstChild(item.get(), "Video")) return files;
  for (bool found = item->FirstChild(item.get(), "Item"); found; found = item->NextSibling(item.get(), "Item")) {
    if (const char* file = item->GetAttribute("file")) files.insert(file);
  }
  return files;
}

int DistinctColours(const TestImage& image) {
  std::set<uint32_t> colours(image.pixels.begin(), image.pixels.end());
  return static_cast<int>(colours.size());
}

TEST(VideoList, EveryListedVideoDecodesAndPlaysToItsEnd) {
  AppHarnessOptions options;
  options.dataParts = {"video"};
  AppHarness app(options);
  ASSERT_TRUE(app.Started());
  VideoPlayer& player = *app.GetVideoPlayer();
  const std::set<std::string> files = ListedVideoFiles();
  ASSERT_GE(files.size(), 2u) << "the list names the intro and the credits";
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    ASSERT_EQ(player.Play(CStr(file.c_str())), 1);
    const auto deadline = std::chrono::steady_clock::now() + kVideoListPlayBound;
    bool taken = false;
    while (!taken && std::chrono::steady_clock::now() < deadline) taken = player.TakeFrame(TextureRenderer::kHandOverMs);
    ASSERT_TRUE(taken) << "no frame was decoded";
    const TestImage image = app.DrawScene([&] { player.DrawFrame(); });
    player.FrameDrawn();
    EXPECT_GT(DistinctColours(image), 16) << "the frame is a plain colour";
    int shown = 0;
    while (player.IsPlaying() && std::chrono::steady_clock::now() < deadline) {
      app.RunFrame();
      shown += app.IsVideoFrameShown() ? 1 : 0;
    }
    EXPECT_FALSE(player.IsPlaying()) << "the video did not end";
    // How many frames show depends on the machine's speed: at least one does.
    EXPECT_GT(shown, 0);
    app.RunFrame();
  }
}

}  // namespace
