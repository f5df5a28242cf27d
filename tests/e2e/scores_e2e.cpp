// The high-score submenu while another copy of the game holds the settings file's lock (a slow
// save, a copy stopped in the middle of one): closing the menu at once, as an impatient player
// does, leaves the game alive and answering.
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "score/file_lock.h"
#include "tests/e2e/e2e_fixture.h"

namespace e2e {
namespace {

constexpr const char* kTable = "[Data]\nHISCORE1=80,,2026/01/02 03:04:05\n";
constexpr const char* kSubmenu =
    "submenu\t1位:2026/01/02 03:04:05 : 80点 | 2位:(なし) | 3位:(なし) | 4位:(なし) | 5位:(なし)";

class Scores : public E2eTest {
 protected:
  // Closes what is open of the menu with a click beside it, as a player would.
  void CloseMenus() {
    for (int tries = 0; tries < 3 && !MenuWindows().empty(); ++tries) {
      x_.Click(1, 5, 5);
      WaitFor([&] { return MenuWindows().empty(); }, 1000);
    }
    ASSERT_TRUE(MenuWindows().empty()) << "the menu stays";
  }
};

TEST_F(Scores, HighScoresClosedAtOnceWhileAnotherCopyHoldsTheLockLeaveTheGameAlive) {
  game_.WriteIni(kTable);
  // Another copy, in the middle of a save, as `flock taskmole.ini.lock sleep 10` would be.
  const score::FileLock other(game_.IniPath() + ".lock", 0, nullptr);
  ASSERT_TRUE(other.Held());
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());

  struct Case {
    const char* what;
    // Right after the key that opens the submenu, without waiting for it.
    std::function<void(XWindow menu, int quitRow)> close;
    bool quits;
  };
  const Case cases[] = {
      {"Esc", [&](XWindow, int) { x_.Tap(XK_Escape, 20); }, false},
      {"a right click elsewhere", [&](XWindow, int) { x_.Click(3, 5, 5); }, false},
      {"a click on 終了",
       [&](XWindow menu, int row) {
         const Rect m = x_.Geometry(menu);
         x_.Click(1, m.left + (m.right - m.left) / 2, row);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int submenus = CountTrace("submenu\t");
    ASSERT_NO_FATAL_FAILURE(OpenMenuOn(*x_.FindOne("frmMain")));
    const XWindow menu = *MenuWindow();
    // Where 終了 is: lit by three Downs, then back up to ハイスコア.
    const QImage unlit = x_.Grab(x_.Geometry(menu));
    for (int i = 0; i < 3; ++i)
      ASSERT_NO_FATAL_FAILURE(PressInMenu(XK_Down));
    const int quitRow = LitRow(menu, unlit);
    ASSERT_GE(quitRow, 0) << "終了 did not light up";
    for (int i = 0; i < 2; ++i)
      ASSERT_NO_FATAL_FAILURE(PressInMenu(XK_Up));
    x_.Tap(XK_Right, 20);
    c.close(menu, quitRow);

    if (c.quits) {
      EXPECT_EQ(game_.WaitForExit(Scaled(5000)), 0) << "the game did not end by 終了";
      break;
    }
    // Whatever stays open is closed as a player would, and the game is at its prompt again.
    ASSERT_NO_FATAL_FAILURE(CloseMenus());
    ASSERT_TRUE(game_.Running()) << "the game ended (status " << game_.WaitForExit(0).value_or(-1)
                                 << ")";
    EXPECT_TRUE(WaitFor([&] { return AtPrompt(); }, 3000));
    // The submenu opened (its table read without the lock), if the key came before the close.
    if (CountTrace("submenu\t") > submenus) {
      EXPECT_EQ(TraceAfter("submenu\t", submenus), std::string(kSubmenu).substr(8));
    }
  }
  EXPECT_EQ(game_.Ini(), kTable);
}

TEST_F(Scores, RoundEndedWhileAnotherCopyHoldsTheLockSaysItsScoreWasNotKept) {
  game_.WriteIni(kTable);
  const score::FileLock other(game_.IniPath() + ".lock", 0, nullptr);
  ASSERT_TRUE(other.Held());
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  ASSERT_NO_FATAL_FAILURE(StartRound());
  ASSERT_TRUE(WaitFor([&] { return x_.FindOne("frmSCO").has_value(); }, 5000));
  const Round round = PlayRound(25);
  ASSERT_GT(round.hitsSeen, 4) << "a round that scores nothing registers nothing";
  // The save waits for the lock now: a right click on the digit bar meanwhile opens no menu
  // inside it (one that opened there crashed, once closed).
  ASSERT_NO_FATAL_FAILURE(RightClickInside(*x_.FindOne("frmMain")));
  const std::string points = std::to_string(round.hitsSeen * 4);
  ASSERT_TRUE(WaitForTrace(
      "box\ttaskmole\t今回の得点は " + points + " 点でした。\\n\\n記録を保存できませんでした。",
      15000))
      << ::testing::PrintToString(game_.Trace());
  EXPECT_TRUE(WaitForTrace("save\trefused: another copy kept the lock", 1000));
  EXPECT_EQ(CountTrace("menu\t"), 0) << "a menu opened during the save";
  ASSERT_NO_FATAL_FAILURE(CloseResultBox());
  EXPECT_TRUE(game_.Running());
  EXPECT_EQ(game_.Ini(), kTable);
}

TEST_F(Scores, ProgramFileReplacedDuringPlayKeepsItsTable) {
  // What a package upgrade does: a new file renamed over the program while it runs. The table
  // is still the one beside the program's name as installed.
  if (std::getenv("TASKMOLE_LAUNCHER") != nullptr) GTEST_SKIP() << "the Linux build's own path";
  game_.WriteIni(kTable);
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  namespace fs = std::filesystem;
  fs::path program;
  for (const auto& entry : fs::directory_iterator(game_.Folder())) {
    if (entry.is_regular_file() &&
        (entry.status().permissions() & fs::perms::owner_exec) != fs::perms::none)
      program = entry.path();
  }
  ASSERT_FALSE(program.empty());
  const fs::path upgrade = program.string() + ".upgrade";
  fs::copy_file(program, upgrade);
  fs::rename(upgrade, program);
  ASSERT_NO_FATAL_FAILURE(OpenMenuOn(*x_.FindOne("frmMain")));
  ASSERT_NO_FATAL_FAILURE(PressInMenu(XK_Down));
  ASSERT_TRUE(KeyUntilMenus(XK_Right, 2)) << "no submenu";
  EXPECT_TRUE(WaitForTrace(kSubmenu, 3000)) << TraceAfter("submenu\t", 0);
  ASSERT_NO_FATAL_FAILURE(CloseMenus());
  EXPECT_EQ(EscUntilExit(Scaled(3000)), 0);
  for (const auto& entry : fs::directory_iterator(game_.Folder()))
    EXPECT_EQ(entry.path().string().find("deleted"), std::string::npos) << entry.path();
}

TEST_F(Scores, StartedThroughTheDynamicLoaderKeepsTheTableOfItsOwnName) {
  // `/lib64/ld-linux-x86-64.so.2 ./taskmole`: the process's executable is then the loader, and
  // its name must not name the table.
  if (std::getenv("TASKMOLE_LAUNCHER") != nullptr) GTEST_SKIP() << "the Linux build's own start";
  namespace fs = std::filesystem;
  const fs::path loader = "/lib64/ld-linux-x86-64.so.2";
  if (!fs::exists(loader)) GTEST_SKIP() << "no " << loader;
  const fs::path strayName = "ld-linux-x86-64.so.ini";
  game_.WriteIni(kTable);
  game_.SetLauncher({loader.string()});
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  ASSERT_NO_FATAL_FAILURE(OpenMenuOn(*x_.FindOne("frmMain")));
  ASSERT_NO_FATAL_FAILURE(PressInMenu(XK_Down));
  ASSERT_TRUE(KeyUntilMenus(XK_Right, 2)) << "no submenu";
  EXPECT_TRUE(WaitForTrace(kSubmenu, 3000)) << TraceAfter("submenu\t", 0);
  ASSERT_NO_FATAL_FAILURE(CloseMenus());

  ASSERT_NO_FATAL_FAILURE(StartRound());
  ASSERT_TRUE(WaitFor([&] { return x_.FindOne("frmSCO").has_value(); }, 5000));
  const Round round = PlayRound(25);
  ASSERT_GT(round.hitsSeen, 4) << "a round that scores nothing registers nothing";
  const int points = round.hitsSeen * 4;
  const std::string rank = points > 80 ? "1" : "2";
  ASSERT_TRUE(WaitForTrace("box\ttaskmole\t" + rank +
                               "位にランクされました！！！\\n\\n今回の得点は " +
                               std::to_string(points) + " 点でした。",
                           15000))
      << ::testing::PrintToString(game_.Trace());
  ASSERT_NO_FATAL_FAILURE(CloseResultBox());
  EXPECT_NE(game_.Ini().value_or("").find("=" + std::to_string(points) + ",,"), std::string::npos)
      << game_.Ini().value_or("<none>");
  EXPECT_EQ(EscUntilExit(Scaled(3000)), 0);
  EXPECT_FALSE(fs::exists(fs::path(game_.Folder()) / strayName));
  EXPECT_FALSE(fs::exists(fs::canonical(loader).parent_path() / strayName));
}

}  // namespace
}  // namespace e2e
