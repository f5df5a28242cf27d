// The high-score submenu while another copy of the game holds the settings file's lock (a slow
// save, a copy stopped in the middle of one): closing the menu at once, as an impatient player
// does, leaves the game alive and answering. In a shared game folder, another user's link to a
// private file of the player's is neither read nor replaced; a record that moves down keeps its
// bytes whatever the code page, and the table its mode.
#include <X11/keysym.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "score/file_lock.h"
#include "tests/e2e/e2e_fixture.h"

namespace e2e {
namespace {

constexpr const char* kTable = "[Data]\nHISCORE1=80,,2026/01/02 03:04:05\n";
constexpr const char* kSubmenu =
    "submenu\t1位:2026/01/02 03:04:05 : 80点 | 2位:(なし) | 3位:(なし) | 4位:(なし) | 5位:(なし)";

constexpr const char* kEmptySubmenu =
    "submenu\t1位:(なし) | 2位:(なし) | 3位:(なし) | 4位:(なし) | 5位:(なし)";

bool UnderWine() {
  const char* launcher = std::getenv("TASKMOLE_LAUNCHER");
  return launcher != nullptr && std::strstr(launcher, "wine") != nullptr;
}

std::string Bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

mode_t ModeOf(const std::filesystem::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class Scores : public E2eTest {
 protected:
  // Opens the high-score submenu and waits for its trace line.
  void ReadTheTableInTheMenu(const std::string& submenu) {
    ASSERT_NO_FATAL_FAILURE(OpenMenuOn(*x_.FindOne("frmMain")));
    ASSERT_NO_FATAL_FAILURE(PressInMenu(XK_Down));
    ASSERT_TRUE(KeyUntilMenus(XK_Right, 2)) << "no submenu";
    EXPECT_TRUE(WaitForTrace(submenu, 3000)) << TraceAfter("submenu\t", 0);
    ASSERT_NO_FATAL_FAILURE(CloseMenus());
  }
  // Plays a round that scores; its points.
  int PlayAScoringRound() {
    StartRound();
    if (HasFatalFailure()) return 0;
    EXPECT_TRUE(WaitFor([&] { return x_.FindOne("frmSCO").has_value(); }, 5000));
    const Round round = PlayRound(25);
    EXPECT_GT(round.hitsSeen, 4) << "a round that scores nothing registers nothing";
    return round.hitsSeen * 4;
  }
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
  if (UnderWine()) {
    // There the result box that follows a click made during the wait is not given the keyboard
    // (the clicked window keeps it), and Enter does not close it: a fault of the Windows front
    // end's, not of the lock, which kept the Windows build out as it does the Linux build.
    EXPECT_EQ(game_.Ini(), kTable);
    return;
  }
  ASSERT_NO_FATAL_FAILURE(CloseResultBox());
  EXPECT_TRUE(game_.Running());
  EXPECT_EQ(game_.Ini(), kTable);
}

TEST_F(Scores, ALinkOfAnotherUsersToAPrivateFileIsNeitherReadNorReplaced) {
  // The game in a folder every user may write, and in it another user's link towards a private
  // file of the player's that looks like a table: neither build reads it, shows it or replaces it
  // (the Windows build under Wine sees the link as a plain file), and the box tells the truth.
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/taskmole-e2e-home-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path home = pattern;
  const fs::path secret = home / "secret";
  const std::string secretText = "[Data]\nHISCORE1=5,,2026/01/02 03:04:05\npassword=hunter2\n";
  std::ofstream(secret, std::ios::binary) << secretText;
  ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
  ASSERT_EQ(chmod(game_.Folder().c_str(), 0777), 0);
  const fs::path ini = game_.IniPath();
  fs::create_symlink(secret, ini);
  if (geteuid() == 0) {
    ASSERT_EQ(lchown(ini.c_str(), 4242, 4242), 0);
  }

  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  ASSERT_NO_FATAL_FAILURE(ReadTheTableInTheMenu(kEmptySubmenu));
  const int points = PlayAScoringRound();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(WaitForTrace("box\ttaskmole\t今回の得点は " + std::to_string(points) +
                               " 点でした。\\n\\n記録を保存できませんでした。",
                           15000))
      << ::testing::PrintToString(game_.Trace());
  EXPECT_GT(CountTrace("save\trefused: "), 0);
  ASSERT_NO_FATAL_FAILURE(CloseResultBox());
  EXPECT_EQ(EscUntilExit(Scaled(3000)), 0);

  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(ini)));
  EXPECT_EQ(fs::read_symlink(ini), secret);
  EXPECT_EQ(Bytes(secret), secretText);
  EXPECT_EQ(ModeOf(secret), 0600u);
  EXPECT_FALSE(fs::exists(secret.string() + ".lock"));
  std::error_code ec;
  fs::remove_all(home, ec);
}

TEST_F(Scores, ARecordThatMovesDownKeepsItsBytesAndTheTableItsMode) {
  // A name the Linux build wrote in UTF-8, which is no Shift-JIS: the Windows build in code page
  // 932 moves it down a place as it is. A private table stays private.
  namespace fs = std::filesystem;
  const std::string record = "1,山田太郎,2026/01/02 03:04:05";
  game_.WriteIni("[Data]\nHISCORE1=" + record + "\n");
  const fs::path ini = game_.IniPath();
  ASSERT_EQ(chmod(ini.c_str(), 0600), 0);
  if (UnderWine()) game_.SetEnvironment("LC_ALL", "ja_JP.UTF-8");

  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  const int points = PlayAScoringRound();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(WaitForTrace("box\ttaskmole\t1位にランクされました！！！\\n\\n今回の得点は " +
                               std::to_string(points) + " 点でした。",
                           15000))
      << ::testing::PrintToString(game_.Trace());
  ASSERT_NO_FATAL_FAILURE(CloseResultBox());
  EXPECT_EQ(EscUntilExit(Scaled(3000)), 0);

  const std::string file = game_.Ini().value_or("");
  EXPECT_TRUE(file.starts_with("[Data]\nHISCORE1=" + std::to_string(points) + ",,")) << file;
  EXPECT_NE(file.find("\nHISCORE2=" + record + "\n"), std::string::npos) << file;
  const mode_t mode = ModeOf(ini);
  EXPECT_EQ(mode & 0600, 0600u) << std::oct << mode;
  EXPECT_EQ(mode & 0117, 0u) << std::oct << mode;
}

TEST_F(Scores, ProgramFileReplacedDuringPlayKeepsItsTable) {
  // What a package upgrade does: a new file renamed over the program while it runs. The table
  // is still the one beside the program's name as installed.
  if (std::getenv("TASKMOLE_LAUNCHER") != nullptr) GTEST_SKIP() << "the Linux build's own path";
  game_.WriteIni(kTable);
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  namespace fs = std::filesystem;
  // Every program of the folder: the command and the front end it became.
  std::vector<fs::path> programs;
  for (const auto& entry : fs::directory_iterator(game_.Folder())) {
    if (entry.is_regular_file() &&
        (entry.status().permissions() & fs::perms::owner_exec) != fs::perms::none)
      programs.push_back(entry.path());
  }
  ASSERT_FALSE(programs.empty());
  for (const fs::path& program : programs) {
    const fs::path upgrade = program.string() + ".upgrade";
    fs::copy_file(program, upgrade);
    fs::rename(upgrade, program);
  }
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
