// The mouse cursor: scripts, texture references and the quad drawn at the mouse.
#include "engine/ui/Cursor.h"

#include <gtest/gtest.h>

#include <string>

#include "SkinTestWorld.h"

namespace {

using skin_tests::DrawnQuad;
using skin_tests::SkinWorld;
using testing_support::LogCapture;

// The sizes and spots are fixed, so a test varies just the section name and the face. 24.5 and
// 3.25 have exact binary forms, which lets the tests compare the parsed floats with EXPECT_EQ.
std::string Script(const char* section, const char* face) {
  return std::string("<Ini><Section name=\"") + section + "\">" + "<Key name=\"FACE\">" + face +
         "</Key><Key name=\"SIZE_X\">32</Key><Key name=\"SIZE_Y\">24.5</Key>"
         "<Key name=\"SPOT_X\">16</Key><Key name=\"SPOT_Y\">3.25</Key></Section></Ini>";
}

TEST(Cursor, LoadReadsTheScriptAndRefusesBrokenOnes) {
  SkinWorld world;
  Cursor cursor;
  ASSERT_EQ(cursor.Load(world.WriteFile("a.cursor", Script("CURSOR", "data\\cursors\\arrow.tga")).c_str()), 1);
  EXPECT_EQ(cursor.sizeX, 32.0f);
  EXPECT_EQ(cursor.sizeY, 24.5f);
  EXPECT_EQ(cursor.spotX, 16.0f);
  EXPECT_EQ(cursor.spotY, 3.25f);
  const FakeRenderer::Texture* face = world.fake.FindTexture(cursor.texture);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->name, "data\\cursors\\arrow.tga");
  EXPECT_EQ(world.fake.CallsNamed("AddTexture")[0].args, "data\\cursors\\arrow.tga,2");
  EXPECT_EQ(world.AddressModes("data\\cursors\\arrow.tga"), std::make_pair(3, 3));

  // Section names are compared case-sensitively: nothing of a "cursor" section is read.
  Cursor lower;
  // A script that parses but has no matching section still counts as loaded: the result is 1, the
  // numbers are 0, and the cursor holds a texture with an empty name.
  ASSERT_EQ(lower.Load(world.WriteFile("b.cursor", Script("cursor", "x.tga")).c_str()), 1);
  ASSERT_NE(world.fake.FindTexture(lower.texture), nullptr);
  EXPECT_EQ(world.fake.FindTexture(lower.texture)->name, "");
  EXPECT_EQ(lower.sizeX, 0.0f);
  EXPECT_EQ(lower.spotY, 0.0f);

  // Scripts that cannot be opened or parsed are logged and leave the cursor alone.
  Cursor untouched;
  untouched.sizeX = 7.0f;
  // Taken before the failing loads and compared after them, to show that a failed load never gets
  // as far as asking for a texture.
  const int added = world.fake.Count("AddTexture");
  // The missing path is a real file's path with an extra suffix, so the folder exists and the file
  // does not. The broken script leaves its Section and Ini elements open.
  const struct {
    const char* name;
    std::string path;
    const char* logged;
  } cases[] = {
      {"missing", world.WriteFile("x", "") + ".missing", "Cannot load cursor script "},
      {"broken", world.WriteFile("broken.cursor", "<Ini><Section name=\"CURSOR\">"), "Cannot parse cursor script "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    EXPECT_EQ(untouched.Load(c.path.c_str()), 0);
    EXPECT_TRUE(log.Contains(c.logged + c.path));
    EXPECT_EQ(untouched.texture, -1);
    EXPECT_EQ(untouched.sizeX, 7.0f);
  }
  EXPECT_EQ(world.fake.Count("AddTexture"), added);
}

TEST(Cursor, CopiesHoldTheirOwnTextureReference) {
  SkinWorld world;
  Cursor source;
  source.Set("face.tga", CVector2(32, 32), CVector2(2, 2));
  const rend::TexHandle texture = source.texture;
  {
    Cursor copy;
    // Assign takes a reference of its own: one for the source and one for the copy make 2. The
    // explicit Release drops one and sets the handle to -1, so the destructor that follows must
    // not drop another.
    copy.Assign(source);
    EXPECT_EQ(copy.texture, texture);
    EXPECT_EQ(copy.spotX, 2.0f);
    EXPECT_EQ(world.fake.FindTexture(texture)->refs, 2);
    copy.Release();
    EXPECT_EQ(copy.texture, -1);
  }
  ASSERT_NE(world.fake.FindTexture(texture), nullptr);
  EXPECT_EQ(world.fake.FindTexture(texture)->refs, 1);
  {
    Cursor forgotten;
    // No Release here: the destructor alone has to give the reference back, or the count below
    // would stay at 2.
    forgotten.Assign(source);
  }
  EXPECT_EQ(world.fake.FindTexture(texture)->refs, 1);
  source.Release();
  EXPECT_EQ(world.fake.FindTexture(texture), nullptr);
}

TEST(Cursor, TheHotSpotSitsOnTheMouse) {
  SkinWorld world;
  world.fake.SetViewportSize(800, 600);
  Cursor cursor;
  cursor.Set("face.tga", CVector2(32, 32), CVector2(16, 16));
  // The quad starts at the mouse less the hot spot: 100 - 16 = 84 and 200 - 16 = 184.
  const CRect centred = cursor.GetQuad(CVector2(100, 200));
  EXPECT_EQ(centred.x, 84.0f);
  EXPECT_EQ(centred.y, 184.0f);
  EXPECT_EQ(centred.w, 32.0f);
  EXPECT_EQ(centred.h, 32.0f);

  // The mouse in pixels (400, 300) is (512, 384) in UI units.
  world.ClearCalls();
  // UI units are 1024 across, so 800 pixels give a factor of 1.28. 400 * 1.28 = 512, less the spot
  // of 16 is 496, plus the width of 32 is 528. The scaling may round, hence EXPECT_NEAR.
  cursor.Draw(400.0f, 300.0f);
  const std::vector<DrawnQuad> quads = world.Quads();
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].texture, "face.tga");
  EXPECT_EQ(quads[0].colour, 0xFFFFFFFFu);
  EXPECT_NEAR(quads[0].x0, 496.0f, 1e-3);
  EXPECT_NEAR(quads[0].y0, 368.0f, 1e-3);
  EXPECT_NEAR(quads[0].x1, 528.0f, 1e-3);
  EXPECT_NEAR(quads[0].y1, 400.0f, 1e-3);
  EXPECT_EQ(quads[0].u0, 0.0f);
  EXPECT_EQ(quads[0].v1, 1.0f);
}

}  // namespace
