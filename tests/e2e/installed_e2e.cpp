// An installed copy of the game, run where its package put it, as its player runs it: the
// Debian package's program by a user who may not write its folder, the Windows zip's where it
// was unpacked. The scripts in tests/package/ install it and say, in the environment, what to
// run (TASKMOLE_INSTALLED, started by TASKMOLE_LAUNCHER), as whom (TASKMOLE_PLAYER, else the
// test's own user) and where its scores must land (TASKMOLE_SCORES).
#include <X11/keysym.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/e2e/e2e_fixture.h"

extern char** environ;

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Who plays: a user of the machine (the ids and the environment a login gives them), or the
// test itself with its own environment.
struct Player {
  bool other = false;
  uid_t uid = 0;
  gid_t gid = 0;
  std::vector<gid_t> groups;
  std::string home;
  std::vector<std::string> env;
};

class Installed : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    if (Env("TASKMOLE_INSTALLED").empty())
      GTEST_SKIP() << "no installed copy to play: tests/package/ names one";
  }

  void TearDown() override {
    E2eTest::TearDown();  // its screenshot first, while the game still shows
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  void Start();
  std::optional<int> WaitForExit(int maxMs);
  // The points of the result box's line that announces a rank, once one shows.
  std::optional<int> RankedPoints();

  pid_t pid_ = -1;
};

void Installed::Start() {
  const std::string program = Env("TASKMOLE_INSTALLED");
  const std::string trace = game_.Folder() + "/trace.txt";
  Player player;
  player.env.push_back("TASKMOLE_TRACE=" + trace);
  if (const std::string name = Env("TASKMOLE_PLAYER"); !name.empty()) {
    const passwd* pw = getpwnam(name.c_str());
    ASSERT_NE(pw, nullptr) << "no user " << name;
    player.other = true;
    player.uid = pw->pw_uid;
    player.gid = pw->pw_gid;
    player.home = pw->pw_dir;
    int count = 0;
    getgrouplist(name.c_str(), pw->pw_gid, nullptr, &count);
    player.groups.resize(static_cast<std::size_t>(count));
    ASSERT_GE(getgrouplist(name.c_str(), pw->pw_gid, player.groups.data(), &count), 0);
    // A login's environment, no more: no XDG_DATA_HOME, so the default data folder.
    for (const std::string& v : {"HOME=" + player.home, "USER=" + name, "LOGNAME=" + name,
                                 std::string("PATH=/usr/local/bin:/usr/bin:/bin:/usr/games"),
                                 std::string("LANG=C.UTF-8"), "DISPLAY=" + Env("DISPLAY")})
      player.env.push_back(v);
    // The trace is the harness's; the player writes it.
    ASSERT_EQ(chown(game_.Folder().c_str(), player.uid, player.gid), 0);
  } else {
    for (char** e = environ; *e != nullptr; ++e)
      if (std::string(*e).rfind("TASKMOLE_TRACE=", 0) != 0) player.env.push_back(*e);
  }
  const std::string folder = player.other ? player.home : fs::path(program).parent_path().string();

  std::vector<std::string> argv;
  std::istringstream launcher(Env("TASKMOLE_LAUNCHER"));
  for (std::string word; launcher >> word;)
    argv.push_back(word);
  argv.push_back(program);
  // Everything the child needs is ready before the fork: it only switches users and starts.
  std::vector<char*> args, envp;
  for (auto& a : argv)
    args.push_back(a.data());
  args.push_back(nullptr);
  for (auto& v : player.env)
    envp.push_back(v.data());
  envp.push_back(nullptr);

  pid_ = fork();
  ASSERT_GE(pid_, 0);
  if (pid_ == 0) {
    if (player.other && (setgroups(player.groups.size(), player.groups.data()) != 0 ||
                         setgid(player.gid) != 0 || setuid(player.uid) != 0))
      _exit(125);
    if (chdir(folder.c_str()) != 0) _exit(126);
    execvpe(args[0], args.data(), envp.data());
    _exit(127);
  }
}

std::optional<int> Installed::WaitForExit(int maxMs) {
  std::optional<int> status;
  WaitFor(
      [&] {
        int s = 0;
        if (waitpid(pid_, &s, WNOHANG) != pid_) return false;
        pid_ = -1;
        status = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
        return true;
      },
      maxMs);
  return status;
}

std::optional<int> Installed::RankedPoints() {
  static const std::regex ranked(
      "box\ttaskmole\t1位にランクされました！！！\\\\n\\\\n今回の得点は (\\d+) 点でした。");
  for (const std::string& line : game_.Trace()) {
    std::smatch m;
    if (std::regex_match(line, m, ranked)) return std::stoi(m[1]);
  }
  return std::nullopt;
}

TEST_F(Installed, PromptThenAScoredRoundKeptWhereThisCopyKeepsScores) {
  const std::string scores = Env("TASKMOLE_SCORES");
  ASSERT_FALSE(scores.empty()) << "TASKMOLE_SCORES names where the score must land";
  ASSERT_FALSE(fs::exists(scores)) << "a fresh player has no table yet";

  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(WaitFor([&] { return AtPrompt(); }, 20000)) << "no start prompt";
  ASSERT_TRUE(WaitForDrawn(*x_.FindOne("frmTalk"))) << "the balloon is not drawn";
  Shot("installed-prompt");

  ASSERT_NO_FATAL_FAILURE(StartRound());
  ASSERT_TRUE(WaitFor([&] { return x_.FindOne("frmSCO").has_value(); }, 5000)) << "no round";
  const Round round = PlayRound(25);
  EXPECT_EQ(round.positions.size(), 25u) << ::testing::PrintToString(round.positions);

  // A rank is announced only for a score that was saved: a fresh table's first score is 1st.
  std::optional<int> points;
  ASSERT_TRUE(WaitFor([&] { return (points = RankedPoints()).has_value(); }, 3000))
      << "no rank announced: " << ::testing::PrintToString(game_.Trace());
  EXPECT_GE(*points, 20) << "five hits or more";
  ASSERT_TRUE(fs::exists(scores)) << "the score is not in " << scores;
  const std::string ini = ReadFile(scores);
  EXPECT_TRUE(
      std::regex_match(ini, std::regex("\\[Data\\]\r?\nHISCORE1=" + std::to_string(*points) +
                                       ",,\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\r?\n")))
      << ini;

  // The box as the player sees it, its texts drawn (under Wine, by the prefix's fonts).
  if (const XWindow box = WaitForWindow("taskmole", 5000); box != 0 && WaitForBoxText(box))
    Shot("installed-result");
  ASSERT_NO_FATAL_FAILURE(CloseResultBox());
  // Esc again if the program goes on: under Wine a key pressed while the keyboard is still on
  // its way back from the closed box reaches no window of the game.
  std::optional<int> status;
  for (int presses = 0; presses < 5 && !status; ++presses) {
    if (presses > 0) std::printf("retry: the game did not end on an Esc within 2 s\n");
    x_.Tap(XK_Escape, 30);
    status = WaitForExit(2000);
  }
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace e2e
