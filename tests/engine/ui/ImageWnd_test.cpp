/*
 * Checks how an image window takes, shares and gives back its texture, and what it puts on the
 * screen. The first test leads one window through loading, reloading, sharing, clearing, a failed
 * load and destruction, so each step builds on the state the step before it left. The second draws
 * a window once and examines the recorded quads.
 */
#include "engine/ui/ImageWnd.h"

#include <gtest/gtest.h>

#include "ControlTestWorld.h"

namespace control_tests {
namespace {

TEST(ImageWndTest, HoldsExactlyOneReferenceOfWhatItShows) {
  ControlWorld world;
  auto* image = new ImageWnd();
  ASSERT_EQ(image->Create(CRect(10.0f, 20.0f, 74.0f, 84.0f), "face.tga"), 1);
  world.parent->AddChild(image);
  EXPECT_EQ(image->m_id, ImageWnd::kImageId);
  EXPECT_EQ(image->m_style, static_cast<uint32_t>(WND_VISIBLE));
  EXPECT_EQ(std::string(image->GetImageName().c_str()), "face.tga");
  EXPECT_EQ(world.fake.LiveTextureCount(), 1);

  // Loading the same file again swaps the reference, it does not add one.
  EXPECT_TRUE(image->SetImageFile("face.tga"));
  EXPECT_TRUE(image->SetImageFile("face.tga"));
  ASSERT_EQ(world.fake.LiveTextureCount(), 1);
  // A reference leaked by the reload would not change the number of live textures, so the count of
  // the texture itself is checked too.
  EXPECT_EQ(world.fake.FindTexture(image->GetImage())->refs, 1);

  // Creating the window again releases the picture it held.
  EXPECT_EQ(image->Create(CRect(10.0f, 20.0f, 74.0f, 84.0f), "other.tga"), 1);
  EXPECT_EQ(world.fake.LiveTextureCount(), 1);

  // The test keeps a reference of its own: 2 means the test and the window, 1 means the window has
  // let go.
  const rend::TexHandle shared = world.fake.AddTexture("shared.tga", 0);
  EXPECT_TRUE(image->SetImage(shared));
  EXPECT_TRUE(image->GetImageName().empty());
  EXPECT_EQ(world.fake.FindTexture(shared)->refs, 2);
  EXPECT_EQ(world.fake.LiveTextureCount(), 1) << "the file image is gone";

  // A refused handle still drops the picture shown before, so the count falls from 2 to 1.
  EXPECT_FALSE(image->SetImage(-1));
  EXPECT_EQ(image->GetImage(), -1);
  EXPECT_EQ(world.fake.FindTexture(shared)->refs, 1);

  world.fake.FailTexture("missing.tga");
  // The failed load keeps the new name, which lets the next step prove that CreateWithImage does
  // not touch it.
  EXPECT_FALSE(image->SetImageFile("missing.tga"));
  EXPECT_EQ(std::string(image->GetImageName().c_str()), "missing.tga");

  EXPECT_EQ(image->CreateWithImage(CRect(0.0f, 0.0f, 8.0f, 8.0f), shared), 1);
  EXPECT_EQ(std::string(image->GetImageName().c_str()), "missing.tga") << "the name is left as it was";
  EXPECT_EQ(world.fake.FindTexture(shared)->refs, 2);
  delete image;
  EXPECT_EQ(world.fake.FindTexture(shared)->refs, 1) << "the destructor releases the image";
}

TEST(ImageWndTest, DrawsOnlyThePictureInItsOwnColour) {
  ControlWorld world;
  world.LoadStandardThemes();
  auto* image = new ImageWnd();
  image->Create(CRect(10.0f, 20.0f, 74.0f, 84.0f), "face.tga");
  image->SetCaption(u"never drawn");
  image->m_color = static_cast<int32_t>(0xFF102030u);
  // The style is added with OR because the window must stay visible to be drawn at all.
  image->m_style |= WND_DISABLED;
  world.parent->AddChild(image);
  world.ClearCalls();
  world.Draw(image);
  const std::vector<DrawnQuad> quads = world.Quads();
  ASSERT_EQ(quads.size(), 1u) << "no pane, no caption";
  EXPECT_EQ(quads[0].texture, "face.tga");
  EXPECT_EQ(quads[0].colour, 0xFF102030u) << "the disabled colour is not applied";
  EXPECT_FLOAT_EQ(quads[0].x0, 10.0f);
  EXPECT_FLOAT_EQ(quads[0].y0, 20.0f);
  EXPECT_FLOAT_EQ(quads[0].x1, 74.0f);
  EXPECT_FLOAT_EQ(quads[0].y1, 84.0f);
}

}  // namespace
}  // namespace control_tests
