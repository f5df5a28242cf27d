// The Linux build under a raised font dpi (Xft.dpi in the X resources, or QT_FONT_DPI) that is
// no whole scale: the game stays at one device pixel a pixel, and so do the texts Qt lays out
// for it. The menu, its submenu, the version dialog and the result box are drawn exactly as at
// 96 dpi, not with some texts and margins half as large again.
#include <X11/keysym.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/e2e/e2e_fixture.h"

namespace e2e {
namespace {

constexpr int kDialogWidth = 263, kDialogHeight = 75;

Rect Size(const Rect& r) {
  return Rect{0, 0, r.right - r.left, r.bottom - r.top};
}

// What a player sees of the windows whose texts Qt lays out.
struct Looks {
  Rect menu, submenu, box;
  QImage dialog, boxShown;
};

class FontDpi : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    given_ = x_.Resources();
    ASSERT_TRUE(given_ && given_->find("Xft.dpi:\t144") != std::string::npos)
        << "a run under Xft.dpi 144: " << given_.value_or("(no resources)");
  }
  void TearDown() override {
    x_.SetResources(given_);
    unsetenv("QT_FONT_DPI");
    E2eTest::TearDown();
  }

  // One program from its start: the menu and its submenu, the version dialog, a round to its
  // box; then Esc.
  void Measure(Looks* looks) {
    std::filesystem::remove(game_.Folder() + "/trace.txt");  // a fresh log for this program
    ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
    ASSERT_NO_FATAL_FAILURE(OpenMenuOn(*x_.FindOne("frmMain")));
    const XWindow menu = *MenuWindow();
    ASSERT_TRUE(WaitForDrawn(menu));
    looks->menu = Size(x_.Geometry(menu));
    ASSERT_NO_FATAL_FAILURE(PressInMenu(XK_Down));
    ASSERT_TRUE(KeyUntilMenus(XK_Right, 2)) << "no submenu";
    ASSERT_TRUE(WaitForDrawn(MenuWindows().back()));
    looks->submenu = Size(x_.Geometry(MenuWindows().back()));
    Shot("menu-" + std::to_string(++runs_));
    ASSERT_TRUE(KeyUntilMenus(XK_Left, 1)) << "the submenu stays";
    x_.Click(1, x_.Geometry(menu).left - 50, x_.Geometry(menu).top - 50);
    ASSERT_TRUE(WaitFor([&] { return !MenuWindow(); }, 3000)) << "the menu stays";

    const XWindow dialog = OpenVersionDialog();
    ASSERT_NE(dialog, 0u);
    const Rect d = ClientArea(dialog, kDialogWidth, kDialogHeight);
    ASSERT_TRUE(WaitForDrawn(dialog));
    // Drawn whole once two looks a moment apart agree.
    QImage shown = x_.Grab(d);
    WaitFor(
        [&] {
          const QImage again = x_.Grab(d);
          const bool same = again == shown;
          shown = again;
          return same;
        },
        1000);
    looks->dialog = shown;
    Shot("version-" + std::to_string(runs_));
    x_.Click(1, d.left + 231, d.top + 43);  // OK
    ASSERT_TRUE(WaitFor([&] { return !x_.FindOne(kVersionTitle); }, 3000)) << "OK is not there";

    ASSERT_NO_FATAL_FAILURE(StartRound());
    XWindow box = 0;
    ASSERT_NO_FATAL_FAILURE(PlayToTheResultBox(&box));
    const Rect b = x_.Geometry(box);
    looks->box = Size(b);
    looks->boxShown = x_.Grab(b);
    Shot("result-" + std::to_string(runs_));
    ASSERT_NO_FATAL_FAILURE(CloseResultBox());
    x_.Tap(XK_Escape, 30);
    ASSERT_EQ(game_.WaitForExit(Scaled(5000)), 0);
  }

  static void ExpectSame(const Looks& raised, const Looks& plain, const char* what) {
    EXPECT_EQ(raised.menu, plain.menu) << what << ": the menu";
    EXPECT_EQ(raised.submenu, plain.submenu) << what << ": the submenu";
    EXPECT_TRUE(raised.dialog == plain.dialog) << what << ": the version dialog";
    EXPECT_EQ(raised.box, plain.box) << what << ": the result box";
    EXPECT_TRUE(raised.boxShown == plain.boxShown) << what << ": the result box's text";
  }

  std::optional<std::string> given_;
  int runs_ = 0;
};

TEST_F(FontDpi, TheMenusTheDialogAndTheBoxAreAsAt96) {
  Looks raised;
  ASSERT_NO_FATAL_FAILURE(Measure(&raised));  // Xft.dpi 144, as the run set it

  std::string at96 = *given_;
  at96.replace(at96.find("Xft.dpi:\t144"), 12, "Xft.dpi:\t96");
  x_.SetResources(at96);
  Looks plain;
  ASSERT_NO_FATAL_FAILURE(Measure(&plain));
  ExpectSame(raised, plain, "Xft.dpi 144");

  // A player's own QT_FONT_DPI, which the game's process inherits.
  setenv("QT_FONT_DPI", "144", 1);
  Looks told;
  ASSERT_NO_FATAL_FAILURE(Measure(&told));
  ExpectSame(told, plain, "QT_FONT_DPI 144");
}

}  // namespace
}  // namespace e2e
