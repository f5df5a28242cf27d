// The right-click menu: its high-score submenu read from the file, the version dialog, Quit.
#include <X11/keysym.h>
#include <sys/stat.h>

#include "tests/e2e/e2e_fixture.h"

namespace e2e {
namespace {

constexpr const char* kTable =
    "[Data]\nHISCORE1=80,,2026/01/02 03:04:05\nHISCORE2=40,,2026/01/03 04:05:06\n";
constexpr int kDialogWidth = 263, kDialogHeight = 75;

using Menu = E2eTest;

TEST_F(Menu, HighScoresVersionTwiceThenQuitLeavesTheFileAlone) {
  game_.WriteIni(kTable);
  struct stat before {};
  ASSERT_EQ(stat(game_.IniPath().c_str(), &before), 0);
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());

  ASSERT_NO_FATAL_FAILURE(OpenMenuOn(*x_.FindOne("frmMain")));
  EXPECT_TRUE(WaitForTrace("menu\tハイスコア | - | バージョン情報 | - | 終了", 100));
  x_.Tap(XK_Down, 20);
  SleepMs(60);
  x_.Tap(XK_Right, 20);
  EXPECT_TRUE(WaitForTrace(
      "submenu\t1位:2026/01/02 03:04:05 : 80点 | 2位:2026/01/03 04:05:06 : 40点 | 3位:(なし) | "
      "4位:(なし) | 5位:(なし)",
      3000));
  SleepMs(300);
  Shot("menu");
  x_.Tap(XK_Left, 20);
  SleepMs(100);
  // The menu is left with "ハイスコア" lit; one down lights the version item.
  const auto menu = MenuWindow();
  ASSERT_TRUE(menu.has_value());
  x_.Click(1, x_.Geometry(*menu).left - 50, x_.Geometry(*menu).top - 50);  // dismisses it
  ASSERT_TRUE(WaitFor([&] { return !MenuWindow(); }, 3000));
  EXPECT_TRUE(AtPrompt());
  ASSERT_NO_FATAL_FAILURE(OpenMenuOn(*x_.FindOne("frmMain")));
  ASSERT_NO_FATAL_FAILURE(Choose(2));

  // The dialog, centred; closed once with OK, once with its close box.
  XWindow dialog = WaitForWindow(kVersionTitle, 5000);
  ASSERT_NE(dialog, 0u);
  const Rect screen = x_.ScreenRect();
  const Rect d = x_.Geometry(dialog);
  EXPECT_EQ(d.right - d.left, kDialogWidth);
  EXPECT_EQ(d.bottom - d.top, kDialogHeight);
  EXPECT_EQ(d.left, (screen.right - kDialogWidth) / 2);
  EXPECT_EQ(d.top, (screen.bottom - kDialogHeight) / 2);
  SleepMs(300);
  Shot("version");
  x_.Click(1, d.left + 231, d.top + 43);  // OK
  ASSERT_TRUE(WaitFor([&] { return !x_.FindOne(kVersionTitle); }, 3000));

  dialog = OpenVersionDialog();
  ASSERT_NE(dialog, 0u) << "the dialog opens a second time";
  SleepMs(200);
  x_.RequestClose(dialog);
  ASSERT_TRUE(WaitFor([&] { return !x_.FindOne(kVersionTitle); }, 3000));
  EXPECT_TRUE(AtPrompt());

  // During a round the menu opens on the digit bar; Quit ends the program.
  x_.Tap(XK_Return, 30);
  ASSERT_TRUE(WaitFor([&] { return x_.FindOne("frmSCO").has_value(); }, 5000));
  ASSERT_NO_FATAL_FAILURE(OpenMenuOn(*x_.FindOne("frmMain")));
  Choose(3);
  EXPECT_EQ(game_.WaitForExit(Scaled(3000)), 0);
  struct stat after {};
  ASSERT_EQ(stat(game_.IniPath().c_str(), &after), 0);
  EXPECT_EQ(game_.Ini(), kTable);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

}  // namespace
}  // namespace e2e
