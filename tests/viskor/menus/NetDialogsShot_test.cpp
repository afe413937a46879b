// The lobby and the browser drawn headless through the real renderer from their dialog files:
// the screen with the window differs from the same screen without it, inside the window's
// rectangle, and is the same outside it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "support/AppHarness.h"
#include "viskor/menus/NetLobbyDlg.h"
#include "viskor/menus/ServerBrowserDlg.h"

namespace {

using testing_support::AppHarness;
using testing_support::AppHarnessOptions;
using testing_support::TestImage;

int NoBoxOnShot(const CStrW&, const CStrW&, int32_t) { return 1; }

struct ShotCase {
  const char* name;
  std::function<std::unique_ptr<Wnd>()> make;
  // A point inside the window and one outside, away from the mouse cursor.
  uint32_t insideX, insideY, outsideX, outsideY;
};

TEST(NetDialogsShot, EachWindowShowsWhereItsDialogPutsIt) {
  AppHarnessOptions options;
  options.dataParts = {"if", "cursors"};
  AppHarness app(options);
  ASSERT_TRUE(app.Started());
  NetSettings settings;
  settings.broadcastPort = 0;
  const ShotCase cases[] = {
      {"lobby",
       [&] {
         auto lobby = std::make_unique<NetLobbyDlg>(CStr("data\\if\\dialogs\\netdialog.xml"), settings, &NoBoxOnShot);
         lobby->Init(nullptr, NetLobbyDlg::MODE_SERVER, CStr(), CStr("Alda"), CStr("RedWizard"));
         return lobby;
       },
       500, 460, 50, 740},
      {"browser",
       [&] { return std::make_unique<ServerBrowserDlg>(CStr("data\\if\\dialogs\\netGames.xml"), settings); }, 500,
       300, 50, 740},
  };
  const TestImage bare = app.DrawScene([&app] { app.DrawAll(); });
  for (const ShotCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Wnd> window = c.make();
    app.AddChild(window.get());
    const TestImage shown = app.DrawScene([&app] { app.DrawAll(); });
    app.RemoveChild(window.get());
    ASSERT_EQ(shown.width, bare.width);
    EXPECT_NE(shown.At(c.insideX, c.insideY), bare.At(c.insideX, c.insideY));
    EXPECT_EQ(shown.At(c.outsideX, c.outsideY), bare.At(c.outsideX, c.outsideY));
  }
}

}  // namespace
