// What the Linux build takes from its surroundings as it starts: no plugin from its own folder
// (another user's, in a shared folder), nor where a qt.conf there says, and no session bus of its
// own where none is set.
#include <signal.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/e2e_fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

using StartUp = E2eTest;

// Sets a variable (or unsets it, for nullopt) for the test's lifetime, then puts it back.
class Variable {
 public:
  Variable(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~Variable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  Variable(const Variable&) = delete;
  Variable& operator=(const Variable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

struct Process {
  pid_t pid;
  std::string name;
};

// The processes below `root`, `root` itself left out.
std::vector<Process> Descendants(pid_t root) {
  std::map<pid_t, std::pair<pid_t, std::string>> all;  // pid: parent, name
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const std::size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    const pid_t parent = std::atoi(line.c_str() + close + 4);  // ") S <ppid>"
    all[std::atoi(name.c_str())] = {parent, line.substr(open + 1, close - open - 1)};
  }
  std::vector<Process> found;
  for (const auto& [pid, process] : all) {
    for (pid_t up = process.first; up > 1 && all.count(up) != 0; up = all[up].first) {
      if (up == root) {
        found.push_back({pid, process.second});
        break;
      }
    }
  }
  return found;
}

TEST_F(StartUp, NoPluginIsLookedForInTheProgramFolder) {
  if (std::getenv("TASKMOLE_LAUNCHER") != nullptr) GTEST_SKIP() << "the Linux build's start";
  // A folder for each kind of plugin Qt might load, watched for a look inside.
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  std::map<int, std::string> watched;
  for (const char* kind : {"platforms", "platformthemes", "platforminputcontexts", "styles",
                           "imageformats", "iconengines", "xcbglintegrations", "generic"}) {
    const fs::path folder = fs::path(game_.Folder()) / kind;
    fs::create_directory(folder);
    const int w = inotify_add_watch(watch, folder.c_str(), IN_OPEN | IN_ACCESS);
    ASSERT_GE(w, 0) << folder;
    watched[w] = kind;
  }
  // Nor a qt.conf there (qt6.conf is looked for first), which could send Qt to any folder: here
  // to the watched ones.
  for (const char* conf : {"qt.conf", "qt6.conf"})
    std::ofstream(fs::path(game_.Folder()) / conf) << "[Paths]\nPrefix=.\nPlugins=.\n";
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  // The menu and the version dialog draw icons and pictures: any plugin they want is loaded.
  const XWindow dialog = OpenVersionDialog();
  ASSERT_NE(dialog, 0u);
  ASSERT_TRUE(WaitForDrawn(dialog));
  x_.RequestClose(dialog);
  ASSERT_TRUE(WaitFor([&] { return !x_.FindOne(kVersionTitle); }, 3000));
  EXPECT_EQ(EscUntilExit(Scaled(3000)), 0);

  alignas(inotify_event) char buffer[4096];
  std::vector<std::string> looked;
  for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
    for (char* at = buffer; at < buffer + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      looked.push_back(watched[event->wd]);
      at += sizeof(inotify_event) + event->len;
    }
  }
  close(watch);
  EXPECT_TRUE(looked.empty()) << "looked into " << looked.front() << " and " << looked.size() - 1
                              << " more";
}

TEST_F(StartUp, NoSessionBusIsStartedWhereNoneIsSet) {
  if (std::getenv("TASKMOLE_LAUNCHER") != nullptr) GTEST_SKIP() << "the Linux build's start";
  // No bus named and none at the usual place: libdbus would start one for the program, and its
  // daemon would outlive the game, orphaned, and come to this process as it is the subreaper.
  const Variable bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
  const Variable runtime("XDG_RUNTIME_DIR", std::nullopt);
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  ASSERT_NO_FATAL_FAILURE(OpenMenuOn(*x_.FindOne("frmMain")));
  // Closed with a click beside it: an Esc that closed it might leave the next one unanswered.
  for (int tries = 0; tries < 3 && !MenuWindows().empty(); ++tries) {
    if (tries > 0) std::printf("retry: the menu stayed after a click beside it; clicked again\n");
    x_.Click(1, 5, 5);
    WaitFor([&] { return MenuWindows().empty(); }, 1000);
  }
  EXPECT_EQ(EscUntilExit(Scaled(3000)), 0);
  // The game has ended: whatever it left running has come to this process, the subreaper.
  std::string others;
  for (const Process& p : Descendants(getpid())) {
    others += " " + p.name;
    kill(p.pid, SIGTERM);
    waitpid(p.pid, nullptr, 0);
  }
  prctl(PR_SET_CHILD_SUBREAPER, 0);
  EXPECT_EQ(others, "") << "the game started these";
}

}  // namespace
}  // namespace e2e
