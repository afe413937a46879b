// The sample dialog with one control of every kind (data/if/dialogs/controls.xml) read into
// the application's window station, drawn through the real renderer on the sample skins, read
// back and compared with tests/data/engine/ui/sample_dialog.png (see support/ReferenceImage.h for how
// to make it anew).
#include <gtest/gtest.h>

#include <memory>

#include "support/ReferenceImage.h"
#include "engine/ui/CheckWnd.h"
#include "engine/ui/DialogFile.h"
#include "engine/ui/ModalWnd.h"
#include "engine/ui/ScrollWnd.h"
#include "engine/ui/SliderWnd.h"
#include "engine/ui/StringsListBoxWnd.h"
#include "support/AppHarness.h"

namespace {

using testing_support::AppHarness;
using testing_support::AppHarnessOptions;
using testing_support::TestImage;
using reference_images::Crop;
using reference_images::ExpectMatchesReference;

constexpr uint32_t kClearColour = 0xFF303030u;
// The dialog stands at (272, 200), 480 by 368, clear of the mouse cursor at (100, 100); the
// picture takes its shadow and a margin too.
constexpr uint32_t kShotX = 256;
constexpr uint32_t kShotY = 184;
constexpr uint32_t kShotWidth = 528;
constexpr uint32_t kShotHeight = 408;
// As for the skins alone, with room for the edges of the glyphs.
constexpr int kTolerance = 10;
constexpr int kOutliers = 48;

template <typename T>
T* Child(Wnd& dialog, const char* name) {
  return dynamic_cast<T*>(dialog.FindChildByName(CStr(name)));
}

// What the program showing the dialog sets: the wrapped text with its colours ("@" and eight
// hexadecimal digits, ARGB), the check mark, the list's lines and selection, the size of the
// scroll bar's arrows and the positions of the scroll bar and the slider.
void SetControlStates(Wnd& dialog) {
  const char16_t* const text =
      u"Plain words, @ffffd040golden words@fff0f0f0 and @ff80ff80green words@fff0f0f0 wrap inside the box.";
  Child<Wnd>(dialog, "text")->SetCaption(CStrW(text));
  Child<CheckWnd>(dialog, "showAtStart")->SetCheck(1);
  auto* list = Child<StringsListBoxWnd>(dialog, "list");
  for (const char16_t* line : {u"Northern pass", u"@ffffd040Golden valley", u"River crossing", u"Old fortress"}) {
    list->AddLine(CStrW(line));
  }
  list->UpdateScrollBars();
  list->SetSelected(1);
  auto* scroll = Child<ScrollWnd>(dialog, "scroll");
  scroll->SetRect(scroll->GetRect());
  scroll->SetContentSize(0, 240);
  scroll->SetPosition(scroll->GetRange() / 2);
  Child<SliderWnd>(dialog, "volume")->SetValue(7);
}

// The dialog as a child of the station for the lifetime of the object.
class StationChild {
 public:
  StationChild(AppHarness& app, Wnd* wnd) : m_app(app), m_wnd(wnd) { m_app.AddChild(m_wnd.get()); }
  ~StationChild() { m_app.RemoveChild(m_wnd.get()); }
  StationChild(const StationChild&) = delete;
  StationChild& operator=(const StationChild&) = delete;

  Wnd& operator*() const { return *m_wnd; }

 private:
  AppHarness& m_app;
  std::unique_ptr<Wnd> m_wnd;
};

TEST(SampleDialogShot, EveryControlKindMatchesTheReferencePicture) {
  AppHarnessOptions options;
  options.dataParts = {"if", "cursors"};
  AppHarness app(options);
  ASSERT_TRUE(app.Started());
  StationChild child(app, new ModalWnd());
  Wnd& dialog = *child;
  {
    testing_support::LogCapture log;
    ASSERT_EQ(LoadExistingDialog(&dialog, CStr("data\\if\\dialogs\\controls.xml")), 1);
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
  }
  for (const char* name : {"picture", "volume", "scroll", "rule", "list", "text", "name", "showAtStart", "ok"}) {
    ASSERT_NE(dialog.FindChildByName(CStr(name)), nullptr) << name;
  }
  SetControlStates(dialog);
  // No caret blinks in the picture: nothing has the keyboard focus.
  EXPECT_FALSE(Child<Wnd>(dialog, "name")->m_hasFocus);

  const TestImage screen = app.DrawScene([&app] { app.DrawAll(); }, kClearColour);
  const TestImage shot = Crop(screen, kShotX, kShotY, kShotWidth, kShotHeight);
  ExpectMatchesReference(shot, "engine/ui/sample_dialog", kTolerance, {}, kOutliers);
  EXPECT_NE(shot.At(40, 40), kClearColour | 0xFF000000u) << "the dialog's frame is drawn";
}

}  // namespace
