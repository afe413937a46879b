/*
 * Loads and releases the flare textures on a recording renderer and compares the calls and the
 * number of live textures. The handles sit in one set shared by the load, get and release
 * functions, so they outlast the renderer of a single test. Each test therefore ends with a
 * release, which leaves invalid handles for the next one.
 */
#include "engine/scene/FlareTextures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/FakeRenderer.h"

namespace {

using Strings = std::vector<std::string>;

Strings ArgsOf(const FakeRenderer& renderer, const char* name) {
  Strings args;
  for (const FakeRenderer::Call& call : renderer.CallsNamed(name)) args.push_back(call.args);
  return args;
}

TEST(FlareTexturesTest, LoadsTheSixFlaresThenTheGlowAndReleasesThemInTheSameOrder) {
  FakeRenderer renderer;
  LoadFlareTextures(renderer);
  EXPECT_EQ(ArgsOf(renderer, "AddTexture"),
            (Strings{"data\\fx\\flare0.bmp,2", "data\\fx\\flare1.bmp,2", "data\\fx\\flare2.bmp,2",
                     "data\\fx\\flare3.bmp,2", "data\\fx\\flare4.bmp,2", "data\\fx\\flare5.bmp,2",
                     "data\\fx\\flare0.bmp,2"}));
  const FlareTextures& flares = GetFlareTextures();
  Strings expectedReleases;
  // Written down before the release, because flares refers to the shared handles themselves and
  // the release sets them to invalid.
  for (rend::TexHandle flare : flares.flares) expectedReleases.push_back(std::to_string(flare));
  expectedReleases.push_back(std::to_string(flares.glow));

  ReleaseFlareTextures(renderer);
  EXPECT_EQ(ArgsOf(renderer, "ReleaseTexture"), expectedReleases);
  EXPECT_EQ(renderer.LiveTextureCount(), 0);
  for (rend::TexHandle flare : flares.flares) EXPECT_EQ(flare, rend::INVALID_HANDLE);
  EXPECT_EQ(flares.glow, rend::INVALID_HANDLE);

  renderer.ClearCalls();
  ReleaseFlareTextures(renderer);
  EXPECT_EQ(renderer.Count("ReleaseTexture"), 0);
}

TEST(FlareTexturesTest, ALoadReleasesWhatAnEarlierLoadHeldAndAFailedFileStaysInvalid) {
  FakeRenderer renderer;
  renderer.FailTexture("data\\fx\\flare3.bmp");
  LoadFlareTextures(renderer);
  LoadFlareTextures(renderer);
  EXPECT_EQ(GetFlareTextures().flares[3], rend::INVALID_HANDLE);
  // Seven loads less the failed one leave six; had the second load not released the first, twelve
  // would be live.
  EXPECT_EQ(renderer.LiveTextureCount(), 6);
  ReleaseFlareTextures(renderer);
  EXPECT_EQ(renderer.LiveTextureCount(), 0);
}

}  // namespace
