// The right-click menu: its high-score submenu read from the file, the version dialog, Quit.
#include <X11/keysym.h>
#include <sys/stat.h>

#include <cstdio>

#include "forms/pictures.h"
#include "tests/e2e/e2e_fixture.h"

namespace e2e {
namespace {

constexpr const char* kTable =
    "[Data]\nHISCORE1=80,,2026/01/02 03:04:05\nHISCORE2=40,,2026/01/03 04:05:06\n";
constexpr const char* kLongerTable =
    "[Data]\nHISCORE1=80,,2026/01/02 03:04:05\nHISCORE2=40,,2026/01/03 04:05:06\n"
    "HISCORE3=20,,2026/01/04 05:06:07\n";
constexpr int kDialogWidth = 263, kDialogHeight = 75;

// A point of the mole's picture that its outline leaves out, with outline on all four sides.
std::optional<std::pair<int, int>> EyeHole(const Region& shape) {
  const Rect b = shape.Bounds();
  for (int y = b.top; y < b.bottom; ++y) {
    for (int x = b.left; x < b.right; ++x) {
      if (shape.Contains(x, y)) continue;
      bool left = false, right = false, up = false, down = false;
      for (int i = b.left; i < x; ++i)
        left = left || shape.Contains(i, y);
      for (int i = x + 1; i < b.right; ++i)
        right = right || shape.Contains(i, y);
      for (int j = b.top; j < y; ++j)
        up = up || shape.Contains(x, j);
      for (int j = y + 1; j < b.bottom; ++j)
        down = down || shape.Contains(x, j);
      if (left && right && up && down) return std::pair{x, y};
    }
  }
  return std::nullopt;
}

using Menu = E2eTest;

TEST_F(Menu, HighScoresVersionTwiceThenQuitLeavesTheFileAlone) {
  game_.WriteIni(kTable);
  struct stat before {};
  ASSERT_EQ(stat(game_.IniPath().c_str(), &before), 0);
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());

  // A right click through an eye hole goes to the desktop beneath, and opens nothing.
  const auto hole = EyeHole(ShapeOf(0));
  ASSERT_TRUE(hole.has_value());
  const Rect m = x_.Geometry(*x_.FindOne("frmMain"));
  // Whatever the desktop beneath opens (a window manager's menu, Plasma's) shows on its own
  // time and holds the pointer: it is closed once it shows, or the click on the mole would
  // only close it.
  const auto popups = [&] {
    std::vector<XWindow> found;
    for (XWindow w : x_.Children(x_.Root())) {
      const Rect r = x_.Geometry(w);
      if (x_.Viewable(w) && x_.OverrideRedirect(w) && !x_.OfProcess(w, game_.Pid()) &&
          x_.Title(w).rfind("frm", 0) != 0 && r.right - r.left > 40 && r.bottom - r.top > 40)
        found.push_back(w);
    }
    return found;
  };
  const auto beneath = popups();
  x_.Click(3, m.left + hole->first, m.top + hole->second);
  const bool opened = WaitFor([&] { return popups() != beneath; }, 2000);
  // Closes whatever the desktop beneath opened (a window manager's menu). A shell's top-left
  // corner is its overview button instead, and its background opens nothing.
  if (!ShellFocus()) x_.Click(1, 5, 5);
  if (opened) {
    ASSERT_TRUE(WaitFor([&] { return popups() == beneath; }, 3000)) << "the desktop's menu stays";
  }

  // The game takes its clicks in order: when the menu of a click on the mole has opened, the
  // click through the hole has long been handled, and it opened none.
  ASSERT_NO_FATAL_FAILURE(OpenMenuOn(*x_.FindOne("frmMain")));
  EXPECT_EQ(CountTrace("menu\t"), 1) << "a click through an eye hole opened a menu";
  EXPECT_TRUE(WaitForTrace("menu\tハイスコア | - | バージョン情報 | - | 終了", 100));
  ASSERT_NO_FATAL_FAILURE(PressInMenu(XK_Down));
  ASSERT_TRUE(KeyUntilMenus(XK_Right, 2)) << "no submenu";
  EXPECT_TRUE(WaitForTrace(
      "submenu\t1位:2026/01/02 03:04:05 : 80点 | 2位:2026/01/03 04:05:06 : 40点 | 3位:(なし) | "
      "4位:(なし) | 5位:(なし)",
      3000));
  ASSERT_TRUE(WaitForDrawn(MenuWindows().back()));
  Shot("menu");
  ASSERT_TRUE(KeyUntilMenus(XK_Left, 1)) << "the submenu stays";
  // A click outside closes the menu: beside it, on whatever lies there (a shell's bare
  // background, which passes the click to no program), and under a shell also a click into the
  // Wayland app, which takes the keyboard and not the click to the menu's grab.
  auto dismiss = [&](bool intoApp) {
    const auto menu = MenuWindow();
    ASSERT_TRUE(menu.has_value());
    if (intoApp)
      ClickIntoApp();
    else
      x_.Click(1, x_.Geometry(*menu).left - 50, x_.Geometry(*menu).top - 50);
    ASSERT_TRUE(WaitFor([&] { return !MenuWindow(); }, 3000));
  };
  ASSERT_NO_FATAL_FAILURE(dismiss(false));
  EXPECT_TRUE(AtPrompt());
  EXPECT_TRUE(x_.FindViewable("frmMenu").empty()) << "the menu's holder never shows";

  // The submenu reads the file again each time it opens.
  game_.WriteIni(kLongerTable);
  ASSERT_NO_FATAL_FAILURE(OpenMenuOn(*x_.FindOne("frmMain")));
  ASSERT_NO_FATAL_FAILURE(PressInMenu(XK_Down));
  ASSERT_TRUE(KeyUntilMenus(XK_Right, 2)) << "no submenu";
  EXPECT_TRUE(
      WaitForTrace("submenu\t1位:2026/01/02 03:04:05 : 80点 | 2位:2026/01/03 04:05:06 : 40点 | "
                   "3位:2026/01/04 05:06:07 : 20点 | 4位:(なし) | 5位:(なし)",
                   3000));
  ASSERT_TRUE(KeyUntilMenus(XK_Left, 1)) << "the submenu stays";
  ASSERT_NO_FATAL_FAILURE(dismiss(ShellFocus().has_value()));
  ASSERT_TRUE(stat(game_.IniPath().c_str(), &before) == 0);

  ASSERT_NO_FATAL_FAILURE(OpenMenuOn(*x_.FindOne("frmMain")));
  ASSERT_NO_FATAL_FAILURE(Choose(2));

  // The dialog, centred; closed once with OK, once with its close box.
  XWindow dialog = WaitForWindow(kVersionTitle, 5000);
  ASSERT_NE(dialog, 0u);
  // Under KWin the dialog is viewable at the screen's origin for a moment before it is placed.
  ASSERT_TRUE(WaitForDrawn(dialog)) << "the dialog is not drawn";
  const Rect screen = x_.ScreenRect();
  const Rect d = ClientArea(dialog, kDialogWidth, kDialogHeight);
  const Rect outer = x_.Geometry(dialog);
  EXPECT_EQ(d.right - d.left, kDialogWidth);
  EXPECT_EQ(d.bottom - d.top, kDialogHeight);
  EXPECT_EQ(d.left, (screen.right - kDialogWidth) / 2);
  EXPECT_EQ(d.top, (screen.bottom - kDialogHeight) / 2);
  // The icon as Image1, and the rule: a black line under a white one, edge to edge.
  const desktop::Picture& icon = forms::IconPicture();
  QImage shown;
  int wrong = 0;
  WaitFor(
      [&] {
        shown = x_.Grab(d);
        wrong = 0;
        for (int y = 0; y < icon.height; ++y) {
          for (int x = 0; x < icon.width; ++x) {
            const auto c = icon.At(x, y);
            if ((c >> 24) != 0 && (shown.pixel(12 + x, 15 + y) & 0xFFFFFF) != (c & 0xFFFFFF))
              ++wrong;
          }
        }
        return wrong == 0;
      },
      3000);
  Shot("version");
  EXPECT_EQ(wrong, 0) << "Image1 shows the icon";
  for (int x : {0, kDialogWidth / 2, kDialogWidth - 1}) {
    EXPECT_EQ(shown.pixel(x, 58), 0xFFFFFFFFu) << x;
    EXPECT_EQ(shown.pixel(x, 59), 0xFF000000u) << x;
  }
  const auto limits = x_.SizeLimits(dialog);
  ASSERT_TRUE(limits.has_value());
  EXPECT_EQ(limits->first, limits->second) << "not resizable";
  EXPECT_EQ(limits->first, (Rect{0, 0, outer.right - outer.left, outer.bottom - outer.top}));
  const std::vector<long> wmIcon = x_.Cardinals(dialog, "_NET_WM_ICON");
  ASSERT_GE(wmIcon.size(), 2u + 32 * 32);
  EXPECT_EQ(wmIcon[0], 32);
  EXPECT_EQ(wmIcon[1], 32);
  int wrongIcon = 0;
  for (int i = 0; i < 32 * 32; ++i) {
    const auto want = icon.pixels[static_cast<std::size_t>(i)];
    const auto got = static_cast<std::uint32_t>(wmIcon[static_cast<std::size_t>(2 + i)]);
    if ((want >> 24) == 0 ? (got >> 24) != 0 : got != want) ++wrongIcon;
  }
  EXPECT_EQ(wrongIcon, 0) << "the window icon is the program's icon";
  x_.Click(1, d.left + 231, d.top + 43);  // OK
  ASSERT_TRUE(WaitFor([&] { return !x_.FindOne(kVersionTitle); }, 3000));

  dialog = OpenVersionDialog();
  ASSERT_NE(dialog, 0u) << "the dialog opens a second time";
  ASSERT_TRUE(WaitForDrawn(dialog));
  x_.RequestClose(dialog);
  ASSERT_TRUE(WaitFor([&] { return !x_.FindOne(kVersionTitle); }, 3000));
  EXPECT_TRUE(AtPrompt());

  // During a round the menu opens on the digit bar; Quit ends the program.
  ASSERT_NO_FATAL_FAILURE(StartRound());
  ASSERT_TRUE(WaitFor([&] { return x_.FindOne("frmSCO").has_value(); }, 5000));
  // Under Wine the menu on the bar during a round has been seen to close by itself, about
  // once in twenty runs on a loaded machine; a player opens it again.
  bool chosen = false;
  for (int opens = 0; opens < 3 && !chosen; ++opens) {
    chosen = TryOpenMenuOn(*x_.FindOne("frmMain")) && TryChoose(3);
    if (!chosen) std::printf("retry: the menu went away before Quit was chosen: opened again\n");
  }
  ASSERT_TRUE(chosen) << "no menu stayed open long enough to choose Quit";
  EXPECT_EQ(TraceAfter("chose\t", 0), "バージョン情報 バージョン情報 終了");
  // Wine's own shutdown of a process takes seconds on a loaded machine.
  EXPECT_EQ(game_.WaitForExit(Scaled(10000)), 0);
  struct stat after {};
  ASSERT_EQ(stat(game_.IniPath().c_str(), &after), 0);
  EXPECT_EQ(game_.Ini(), kLongerTable);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

}  // namespace
}  // namespace e2e
