// The Linux build started where no X server answers: one line on standard error naming the
// display it tried, exit status 1, no abort and no core dump. Qt's command-line options are not
// taken, so a "-display" argument cannot send it to another display than DISPLAY's. The Windows
// build under Wine with no display: its failure's line, and exit status 1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/x11/qt_x11.h"
#include "tests/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// A display number nobody serves: no socket, no lock file, and no answer.
std::string FreeDisplay() {
  for (int n = 97; n < 197; ++n) {
    const std::string number = std::to_string(n);
    if (fs::exists("/tmp/.X11-unix/X" + number) || fs::exists("/tmp/.X" + number + "-lock")) {
      continue;
    }
    const std::string name = ":" + number;
    if (!desktop::x11::DisplayOpens(name.c_str())) return name;
  }
  return {};
}

struct Ended {
  int status = 0;
  std::string err;
};

// Runs the command with DISPLAY set to `display`, unset when it is empty.
Ended RunCommand(std::vector<std::string> argv, const std::string& display) {
  testing_support::TempFolder folder;
  const fs::path errFile = folder.Path() / "stderr";
  const pid_t pid = fork();
  if (pid == 0) {
    if (display.empty()) {
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
    } else {
      setenv("DISPLAY", display.c_str(), 1);
    }
    const int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, 2) < 0 || chdir(folder.Path().c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (auto& a : argv)
      args.push_back(a.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  Ended run;
  // Bounded: a program that hangs at start is a failure, not a test that never ends.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (waitpid(pid, &run.status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &run.status, 0);
      run.err = "still running after 60 s";
      return run;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::ifstream in(errFile);
  std::ostringstream text;
  text << in.rdbuf();
  run.err = text.str();
  return run;
}

Ended RunWithDisplay(const std::string& display, const std::vector<std::string>& extraArgs) {
  std::vector<std::string> argv = {TASKMOLE_LINUX_EXE};
  argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
  return RunCommand(argv, display);
}

TEST(NoDisplay, SaysWhichDisplayAndExitsWithStatusOne) {
  if (std::getenv("TASKMOLE_LAUNCHER") != nullptr) GTEST_SKIP() << "the Linux build's start";
  const std::string display = FreeDisplay();
  ASSERT_FALSE(display.empty()) << "no free display number";
  // Qt's own options never send it to another display or platform: they are refused.
  const struct {
    std::vector<std::string> extra;
    int status;
    std::string line;
  } cases[] = {
      {{}, 1, "taskmole: cannot open the X display '" + display + "'\n"},
      {{"-display", ":0"}, 2, "taskmole: unrecognized option '-display' (try 'taskmole --help')\n"},
      {{"-platform", "offscreen"},
       2,
       "taskmole: unrecognized option '-platform' (try 'taskmole --help')\n"},
  };
  for (const auto& c : cases) {
    const std::string what = c.extra.empty() ? "no arguments" : c.extra[0];
    const Ended run = RunWithDisplay(display, c.extra);
    EXPECT_FALSE(WIFSIGNALED(run.status)) << what << ": signal " << WTERMSIG(run.status);
    ASSERT_TRUE(WIFEXITED(run.status)) << what;
    EXPECT_EQ(WEXITSTATUS(run.status), c.status) << what;
    EXPECT_EQ(run.err, c.line) << what;
  }
}

TEST(NoDisplay, ADisplayThatAcceptsAndNeverAnswersIsNoDisplay) {
  if (std::getenv("TASKMOLE_LAUNCHER") != nullptr) GTEST_SKIP() << "the Linux build's start";
  const std::string display = FreeDisplay();
  ASSERT_FALSE(display.empty()) << "no free display number";
  // Xlib tries the abstract socket of the display's number first: one that takes connections
  // into its backlog and never says a word, and touches no file.
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un at{};
  at.sun_family = AF_UNIX;
  const std::string name = "/tmp/.X11-unix/X" + display.substr(1);
  std::memcpy(at.sun_path + 1, name.data(), name.size());
  const socklen_t length =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&at), length), 0) << std::strerror(errno);
  ASSERT_EQ(listen(listener, 16), 0);

  const Ended run = RunWithDisplay(display, {});
  close(listener);
  EXPECT_FALSE(WIFSIGNALED(run.status)) << "signal " << WTERMSIG(run.status);
  ASSERT_TRUE(WIFEXITED(run.status)) << run.err;
  EXPECT_EQ(WEXITSTATUS(run.status), 1);
  EXPECT_EQ(run.err, "taskmole: cannot open the X display '" + display + "'\n");
}

TEST(WineNoDisplay, TheWindowsBuildSaysWhatFailedAndExitsWithStatusOne) {
  // Wine with no display makes windows that cannot be shaped: the program's failure, which it
  // used to report as a success, silently.
  const char* exe = std::getenv("TASKMOLE_EXE");
  if (exe == nullptr) GTEST_SKIP() << "TASKMOLE_EXE names no Windows build";
  const Ended run = RunCommand({"wine", exe}, "");
  ASSERT_TRUE(WIFEXITED(run.status)) << run.err;
  EXPECT_EQ(WEXITSTATUS(run.status), 1);
  EXPECT_EQ(run.err, "taskmole: It failed in plastic surgery of a window.\n");
}

}  // namespace
