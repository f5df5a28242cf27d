// The Linux build and its X display: a server that goes away under the running game ends it
// with one line and status 1, whichever of its connections notices first, never a crash; a
// display that answers the game's first connection and not the next ends it the same way as
// one that answers none, after the same wait.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "tests/e2e/game_process.h"
#include "tests/e2e/x_client.h"

namespace e2e {
namespace {

bool WaitUntil(const std::function<bool()>& done, int maxMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// An Xvfb of the test's own, on the first display number it finds free (-displayfd).
class PrivateServer {
 public:
  PrivateServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
             "1024x768x24", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char number[16] = {};
    pollfd ready{fds[0], POLLIN, 0};
    if (poll(&ready, 1, 30000) == 1 && read(fds[0], number, sizeof number - 1) > 0) {
      display_ = ":" + std::to_string(std::atoi(number));
    }
    close(fds[0]);
  }
  ~PrivateServer() { Kill(SIGKILL); }
  const std::string& Display() const { return display_; }
  void Kill(int signal) {
    if (pid_ <= 0) return;
    kill(pid_, signal);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// A runtime folder of the player's, as a session gives, so that Qt says nothing of its own.
void QuietQt() {
  static std::string folder = [] {
    char name[] = "/tmp/taskmole-runtime-XXXXXX";
    return std::string(mkdtemp(name) != nullptr ? name : "");
  }();
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

struct GoneCase {
  const char* name;
  bool inRound;  // else at the prompt
  int signal;    // what ends the server
};

TEST(DisplayGone, TheServerGoingAwayIsAnExitWithOneLine) {
  if (std::getenv("TASKMOLE_LAUNCHER") != nullptr) GTEST_SKIP() << "the Linux build's end";
  const GoneCase cases[] = {
      {"prompt, server killed", false, SIGKILL},
      {"prompt, server shut down", false, SIGTERM},
      {"round, server killed", true, SIGKILL},
      {"round, server shut down", true, SIGTERM},
      {"prompt, server killed again", false, SIGKILL},
      {"round, server killed again", true, SIGKILL},
  };
  QuietQt();
  for (const GoneCase& c : cases) {
    PrivateServer server;
    ASSERT_FALSE(server.Display().empty()) << "no Xvfb of the test's own";
    setenv("DISPLAY", server.Display().c_str(), 1);
    GameProcess game;
    game.CaptureErrors();
    game.Start();
    {
      XClient x;
      ASSERT_TRUE(WaitUntil([&] { return x.FindOne("frmTalk").has_value(); }, 30000))
          << c.name << ": no prompt";
      // Enter again where one did not take, as a player does: the prompt's wait for released
      // keys may have read it.
      bool inRound = false;
      for (int presses = 0; c.inRound && !inRound && presses < 5; ++presses) {
        if (presses > 0) std::printf("retry: Enter again, no round after the last (%s)\n", c.name);
        x.Tap(XK_Return, 30);
        inRound = WaitUntil([&] { return x.FindOne("frmSCO").has_value(); }, 5000);
      }
      ASSERT_EQ(inRound, c.inRound) << c.name << ": no round";
    }  // the test's own connection goes first
    server.Kill(c.signal);
    const std::optional<int> status = game.WaitForExit(20000);
    ASSERT_TRUE(status.has_value()) << c.name << ": still running without its display";
    EXPECT_EQ(*status, 1) << c.name << " (128 + a signal if it crashed)";
    EXPECT_EQ(game.Errors(), "taskmole: the X display '" + server.Display() + "' went away\n")
        << c.name;
  }
}

// Passes the first connection on to the real display and takes the next ones into its backlog,
// never to answer them: at the display's own abstract socket, which Xlib tries first.
class FirstConnectionOnly {
 public:
  FirstConnectionOnly(const std::string& real, int number) {
    listener_ = Listen("/tmp/.X11-unix/X" + std::to_string(number));
    if (listener_ < 0) return;
    display_ = ":" + std::to_string(number);
    relay_ = std::thread([this, real] { Relay(real); });
  }
  ~FirstConnectionOnly() {
    stop_ = true;
    if (relay_.joinable()) relay_.join();
    if (listener_ >= 0) close(listener_);
  }
  const std::string& Display() const { return display_; }

 private:
  static int Listen(const std::string& name) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un at{};
    at.sun_family = AF_UNIX;
    std::memcpy(at.sun_path + 1, name.data(), name.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&at), length) != 0 || listen(fd, 16) != 0) {
      if (fd >= 0) close(fd);
      return -1;
    }
    return fd;
  }
  void Relay(const std::string& real) {
    pollfd incoming{listener_, POLLIN, 0};
    while (!stop_ && poll(&incoming, 1, 100) == 0) {
    }
    if (stop_) return;
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un at{};
    at.sun_family = AF_UNIX;
    const std::string path = "/tmp/.X11-unix/X" + real.substr(1);
    std::strncpy(at.sun_path, path.c_str(), sizeof at.sun_path - 1);
    if (client < 0 || server < 0 ||
        connect(server, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
      return;
    }
    pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    char buffer[65536];
    while (!stop_) {
      if (poll(ends, 2, 100) <= 0) continue;
      for (int i = 0; i < 2; ++i) {
        if (ends[i].revents == 0) continue;
        const ssize_t n = read(ends[i].fd, buffer, sizeof buffer);
        if (n <= 0 || write(ends[1 - i].fd, buffer, static_cast<std::size_t>(n)) != n) {
          stop_ = true;
          break;
        }
      }
    }
    close(client);
    close(server);
  }
  int listener_ = -1;
  std::string display_;
  std::thread relay_;
  std::atomic<bool> stop_{false};
};

TEST(DisplayGone, ADisplayThatAnswersOnlyTheFirstConnectionIsNoDisplay) {
  if (std::getenv("TASKMOLE_LAUNCHER") != nullptr) GTEST_SKIP() << "the Linux build's start";
  QuietQt();
  PrivateServer server;
  ASSERT_FALSE(server.Display().empty()) << "no Xvfb of the test's own";
  std::optional<FirstConnectionOnly> relay;
  for (int number = 400; number < 500 && (!relay || relay->Display().empty()); ++number)
    relay.emplace(server.Display(), number);
  ASSERT_FALSE(relay->Display().empty()) << "no free display number";
  setenv("DISPLAY", relay->Display().c_str(), 1);
  GameProcess game;
  game.CaptureErrors();
  const auto started = std::chrono::steady_clock::now();
  game.Start();
  const std::optional<int> status = game.WaitForExit(60000);
  ASSERT_TRUE(status.has_value()) << "hangs at its second connection";
  EXPECT_EQ(*status, 1);
  EXPECT_EQ(game.Errors(), "taskmole: cannot open the X display '" + relay->Display() + "'\n");
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(5))
      << "gave up before the display had its time to answer";
}

}  // namespace
}  // namespace e2e
