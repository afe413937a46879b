// The controls in dialog files: created by class name, with their own attributes read and
// written beside the window attributes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ControlTestWorld.h"
#include "engine/ui/ButtonWnd.h"
#include "engine/ui/DialogFile.h"
#include "engine/ui/ImageWnd.h"
#include "engine/ui/LineWnd.h"
#include "engine/ui/ScrollWnd.h"
#include "engine/ui/SliderWnd.h"
#include "engine/ui/StringsListBoxWnd.h"

namespace control_tests {
namespace {

// In org the numbers are x, y, width and height, unlike the corners that CRect takes: "10 10 60
// 20" ends at 70, 30. Some attributes are left out on purpose, such as btnIsImaged on "plain" and
// lineDirection on "sep", to show the defaults. Other tests edit this text, so the form org="10
// matters to them.
const char* const kDialog = R"(<?xml version="1.0" ?>
<Prefabs>
  <Node name="dlg" class="Wnd" org="0 0 600 400">
    <Node name="btn" class="ButtonWnd" org="10 10 60 20" id="3" btnIsImaged="1" btnImage="b.tga"/>
    <Node name="plain" class="ButtonWnd" org="10 40 60 20" id="4"/>
    <Node name="check" class="CheckWnd" org="10 70 200 20"/>
    <Node name="pic" class="ImageWnd" org="300 10 64 64" image="pic.tga"/>
    <Node name="sep" class="LineWnd" org="10 120 300 17"/>
    <Node name="vsep" class="LineWnd" org="400 120 17 200" lineDirection="1"/>
    <Node name="slider" class="SliderWnd" org="10 150 200 32"/>
    <Node name="list" class="StringsListBoxWnd" org="10 200 200 100"/>
    <Node name="text" class="TextBoxWnd" org="220 200 200 100"/>
    <Node name="edit" class="EditWnd" org="10 310 200 20"/>
  </Node>
</Prefabs>
)";

TEST(ControlDialogTest, ControlsAreCreatedByClassNameAndRoundTripTheirAttributes) {
  ControlWorld world;
  world.LoadStandardThemes();
  Wnd* dialog = world.parent;
  // The children of the file's root node become children of the world's parent, where they are
  // looked up by name below.
  ASSERT_EQ(LoadExistingDialog(dialog, world.WriteFile("dialog.xml", kDialog)), 1);

  const struct {
    const char* name;
    const char* cls;
  } children[] = {{"btn", "ButtonWnd"},    {"plain", "ButtonWnd"},          {"check", "CheckWnd"},
                  {"pic", "ImageWnd"},     {"sep", "LineWnd"},              {"vsep", "LineWnd"},
                  {"slider", "SliderWnd"}, {"list", "StringsListBoxWnd"}, {"text", "TextBoxWnd"},
                  {"edit", "EditWnd"}};
  for (const auto& c : children) {
    Wnd* child = dialog->FindChildByName(c.name);
    // A missing child ends the test here, because the casts further down use the pointers without
    // another check.
    ASSERT_NE(child, nullptr) << c.name;
    EXPECT_STREQ(child->GetClassName(), c.cls) << c.name;
  }

  auto* button = static_cast<ButtonWnd*>(dialog->FindChildByName("btn"));
  EXPECT_TRUE(button->IsImaged());
  // The file names btnImage alone, so the looks for pressed and hover must have been filled from
  // it.
  for (rend::TexHandle image : button->m_images) {
    ASSERT_GE(image, 0);
    EXPECT_EQ(world.fake.FindTexture(image)->name, "b.tga") << "one image stands for all three looks";
  }
  EXPECT_FALSE(static_cast<ButtonWnd*>(dialog->FindChildByName("plain"))->IsImaged());
  EXPECT_EQ(std::string(static_cast<ImageWnd*>(dialog->FindChildByName("pic"))->GetImageName().c_str()), "pic.tga");
  auto* vertical = static_cast<LineWnd*>(dialog->FindChildByName("vsep"));
  EXPECT_EQ(vertical->GetDirection(), 1);
  EXPECT_FLOAT_EQ(vertical->GetRect().w, 17.0f) << "the rectangle of the file stands";
  auto* list = static_cast<StringsListBoxWnd*>(dialog->FindChildByName("list"));
  // The file has no node for a scroll bar; the list makes its own and is its parent.
  ASSERT_NE(list->m_vScroll, nullptr);
  EXPECT_EQ(list->m_vScroll->GetParentWnd(), list);

  // Writing an empty file is a short way to get an absolute path in the temporary folder;
  // SaveDialog then fills it.
  const CStr saved = world.WriteFile("saved.xml", "");
  ASSERT_EQ(SaveDialog(dialog, saved), 1);
  const std::string text = testing_support::ReadFile(saved.c_str());
  // Values the file left out are written as well: the button comes back with all three image
  // names, and "plain" and "sep" with an explicit 0. The first string also fixes the order of the
  // button's attributes.
  for (const char* expected :
       {R"(btnIsImaged="1" btnImage="b.tga" btnImageDown="b.tga" btnImageIn="b.tga")", R"(btnIsImaged="0")",
        R"(image="pic.tga")", R"(lineDirection="1")", R"(lineDirection="0")"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
  EXPECT_EQ(text.find("ScrollWnd"), std::string::npos) << "scroll bars are never saved";
}

// Rectangles straight from a file may be anything; the controls draw and take input without
// fault and keep their numbers in range.
TEST(ControlDialogTest, HostileRectanglesAreDrawnAndHandledWithoutFault) {
  ControlWorld world;
  world.LoadStandardThemes();
  // The four cases are not a number, far beyond the range of an int32_t, negative in size, and
  // empty.
  for (const char* org : {"nan nan nan nan", "1e30 -1e30 1e38 1e38", "0 0 -50 -50", "0 0 0 0"}) {
    std::string dialog = kDialog;
    // Only rectangles whose x is 10 are replaced, so "pic", "vsep" and "text" keep theirs. The
    // search starts over each time and ends because no replacement begins with "10 " itself.
    for (std::size_t at; (at = dialog.find("org=\"10 ")) != std::string::npos;) {
      // The 5 skips org=" so that the search finds the closing quote, and the 1 takes that quote
      // into the replaced part. For org="10 10 60 20" the quote is 16 characters after the start,
      // so 17 are replaced.
      dialog.replace(at, dialog.find('"', at + 5) - at + 1, std::string("org=\"") + org + "\"");
    }
    auto* holder = new Wnd();
    holder->Create(u"", WND_VISIBLE, CRect(1024.0f, 768.0f), 0);
    world.parent->AddChild(holder);
    ASSERT_EQ(LoadExistingDialog(holder, world.WriteFile("hostile.xml", dialog)), 1) << org;
    Wnd* loaded = holder;
    auto* slider = static_cast<SliderWnd*>(loaded->FindChildByName("slider"));
    ASSERT_NE(slider, nullptr) << org;
    // The span is 2147483647 + 10 = 2147483657, more than an int32_t holds.
    slider->SetRange(-10, INT32_MAX);
    auto* list = static_cast<StringsListBoxWnd*>(loaded->FindChildByName("list"));
    // Thirty lines with a selection well down the list give the scroll bar something to work on,
    // even where the rectangle has no height.
    for (int i = 0; i < 30; ++i) list->AddLine(u"line");
    list->SetSelected(20);
    // A click activates a tab stop, which brings it to the front: walk a copy of the list.
    std::vector<Wnd*> children;
    for (Wnd* child = loaded->GetFirstChildWnd(); child; child = child->GetNextWnd()) children.push_back(child);
    for (Wnd* child : children) {
      world.Draw(child);
      // The handlers are called directly and not through the station, so each control gets its
      // input even when no point of the screen falls inside its rectangle. The order is press,
      // drag, release, wheel.
      child->OnLButton(1, CVector2(5.0f, 5.0f));
      child->OnMouseMove(CVector2(50.0f, 50.0f), CVector2(1.0f, 1.0f));
      child->OnLButton(0, CVector2(50.0f, 50.0f));
      child->OnMouseWheel(-120, CVector2(5.0f, 5.0f));
    }
    EXPECT_GE(slider->GetValue(), -10) << org << ": the span of the range does not overflow";
    EXPECT_GE(list->m_vScroll->GetPosition(), 0) << org;
    // Events posted by the clicks are handled while the windows they may name still exist; only
    // then is the holder deleted with its children.
    world.Pump();
    delete holder;
  }
}

// Windows with captions in rectangles a file made up: numbers that are not finite read as 0,
// and huge ones are drawn and measured without an integer ever overflowing.
TEST(ControlDialogTest, HostileRectanglesOfCaptionedWindowsAreDrawnThroughTheStation) {
  ControlWorld world;
  world.LoadStandardThemes();
  world.LoadFixedFont();
  // 1e30 is finite as a float but far outside an int32_t. With 3e38 even x plus width, 6e38,
  // passes the largest float, about 3.4e38, and becomes infinite.
  for (const char* org : {"nan inf -inf nan", "1e30 1e30 1e30 1e30", "-1e30 -1e30 1e30 1e30", "0 0 1e30 1e30",
                          "3e38 3e38 3e38 3e38", "0 0 -1e30 1e38"}) {
    // The raw string is cut at each org, so the dialog and every child get the same rectangle.
    const std::string dialog = std::string(R"(<?xml version="1.0" ?>
<Prefabs>
  <Node name="dlg" class="Wnd" org=")") + org + R"(" caption="wide caption that wraps" style="524">
    <Node name="inner" class="Wnd" org=")" + org + R"(" caption="centred" style="12"/>
    <Node name="btn" class="ButtonWnd" org=")" + org + R"(" caption="ok" id="1"/>
    <Node name="check" class="CheckWnd" org=")" + org + R"(" caption="check"/>
    <Node name="edit" class="EditWnd" org=")" + org + R"(" caption="edit"/>
    <Node name="text" class="TextBoxWnd" org=")" + org + R"(" caption="some text to wrap"/>
    <Node name="list" class="StringsListBoxWnd" org=")" + org + R"(" caption="list"/>
    <Node name="slider" class="SliderWnd" org=")" + org + R"(" caption="slider"/>
    <Node name="sep" class="LineWnd" org=")" + org + R"(" caption="line"/>
  </Node>
</Prefabs>
)";
    auto* holder = new Wnd();
    holder->Create(u"", WND_VISIBLE, CRect(1024.0f, 768.0f), 0);
    world.parent->AddChild(holder);
    ASSERT_EQ(LoadExistingDialog(holder, world.WriteFile("captions.xml", dialog)), 1) << org;
    EXPECT_EQ(world.app.DrawAll(), 1) << org;
    // After the station's own pass each child is drawn once more by a direct call, whatever that
    // pass did with a window in such a place.
    for (Wnd* child = holder->GetFirstChildWnd(); child; child = child->GetNextWnd()) world.Draw(child);
    world.Pump();
    delete holder;
  }
  // Code may make such a window too, past the file's checks.
  auto* made = new Wnd();
  // Create is called without a file, so the numbers arrive as they are. The width is 1e30 - -1e30
  // = 2e30, still finite but too large for an integer.
  made->Create(u"wide caption that wraps", WND_VISIBLE, CRect(-1e30f, -1e30f, 1e30f, 1e30f), 0);
  world.parent->AddChild(made);
  EXPECT_EQ(world.app.DrawAll(), 1);
  world.Draw(made);
  delete made;
}

}  // namespace
}  // namespace control_tests
