/*
 * Drives the desktop by running command-line programs and reading their exit status or output.
 * FromEnvironment builds the object from E2E_ variables, and the row it finds decides whether
 * pointer clicks go through swaymsg or the virtual pointer program. Taps, clicks and queries wait
 * for their child to end, while Press leaves its wtype running in held_ until Release ends it.
 */
#include "tests/e2e/wlroots_desktop.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/e2e/wayland_screen.h"

namespace e2e {

namespace {

constexpr WlrootsRow kRows[] = {
    {"sway-bottom", true},
    {"sway-top", true},
    {"phoc", false},
};

// An unset variable reads like an empty one, since a std::string must not be built from a null
// pointer.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Takes the arguments by value, so that the pointers in argv stay valid and writable up to the
// exec. Gives -1 when the fork fails; otherwise the caller has to reap the child.
pid_t Spawn(std::vector<std::string> args, bool quiet) {
  std::vector<char*> argv;
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (quiet) {
      FILE* null = std::fopen("/dev/null", "w");
      if (null != nullptr) dup2(fileno(null), 1);
    }
    execvp(argv[0], argv.data());
    // Reached only when the exec failed. _exit keeps the child from running the parent's exit
    // handlers and flushing its copied stdio buffers.
    _exit(127);
  }
  return pid;
}

bool Run(std::vector<std::string> args) {
  const pid_t pid = Spawn(std::move(args), true);
  if (pid < 0) return false;
  int status = 0;
  // A signal may interrupt the wait before the child has ended, and status would then still hold
  // its initial 0.
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs the command through the shell, so paths in it need quoting. Empty output with status 0 is
// an answer, not a failure.
std::optional<std::string> Output(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    out.append(buffer, n);
  if (pclose(pipe) != 0) return std::nullopt;
  return out;
}

// wtype's every start is a new virtual keyboard with a new keymap, whose first key a client
// may lose before the keymap reaches it: a modifier, which types nothing, goes first.
std::vector<std::string> WtypeArgs(std::vector<std::string> keys) {
  std::vector<std::string> argv{"wtype", "-M", "shift", "-m", "shift"};
  argv.insert(argv.end(), keys.begin(), keys.end());
  return argv;
}

}  // namespace

std::optional<WlrootsDesktop> WlrootsDesktop::FromEnvironment() {
  const std::string name = Env("E2E_DESKTOP");
  for (const WlrootsRow& row : kRows) {
    if (name != row.name) continue;
    WlrootsDesktop d;
    d.row_ = &row;
    d.barAtTop_ = Env("E2E_BAR") == "top";
    // Unset gives 0, and Bottom() is then the screen's bottom edge.
    d.barHeight_ = std::atoi(Env("E2E_BAR_HEIGHT").c_str());
    d.tools_ = Env("E2E_TOOLS");
    d.terminalInput_ = Env("E2E_TERMINAL_INPUT");
    return d;
  }
  return std::nullopt;
}

QImage WlrootsDesktop::Grab(const Rect& area) const {
  return CompositorGrab(area).value_or(QImage());
}

bool WlrootsDesktop::Tap(const std::string& key) const {
  return Run(WtypeArgs({"-k", key}));
}

bool WlrootsDesktop::Press(const std::string& key) {
  // Keeps one holder for a key at most, so that Release finds the only one.
  Release(key);
  // Held until released here (a minute at most): the compositor lets go when wtype ends.
  const pid_t pid = Spawn(WtypeArgs({"-P", key, "-s", "60000", "-p", key}), true);
  if (pid <= 0) return false;
  held_.emplace_back(key, pid);
  return true;
}

bool WlrootsDesktop::Release(const std::string& key) {
  for (auto it = held_.begin(); it != held_.end(); ++it) {
    if (it->first != key) continue;
    kill(it->second, SIGTERM);
    // Reaps the child before its pid is forgotten, so no zombie stays behind.
    waitpid(it->second, nullptr, 0);
    held_.erase(it);
    return true;
  }
  return false;
}

bool WlrootsDesktop::Click(int x, int y, int button) const {
  const std::string xs = std::to_string(x), ys = std::to_string(y);
  if (row_->swayIpc) {
    const std::string b = "button" + std::to_string(button);
    return Run({"swaymsg", "seat", "seat0", "cursor", "set", xs, ys}) &&
           Run({"swaymsg", "seat", "seat0", "cursor", "press", b}) &&
           Run({"swaymsg", "seat", "seat0", "cursor", "release", b});
  }
  // The size has to match Screen(), because the point is taken as a fraction of it: x 512 of 1024
  // is the middle.
  return Run({tools_ + "/taskmole_virtual_pointer", "1024", "768", "click", xs, ys,
              std::to_string(button)});
}

std::optional<std::vector<TaskEntry>> WlrootsDesktop::TaskList() const {
  const auto out = Output("'" + tools_ + "/taskmole_toplevels'");
  if (!out) return std::nullopt;
  std::vector<TaskEntry> list;
  std::istringstream lines(*out);
  for (std::string line; std::getline(lines, line);) {
    TaskEntry e;
    // In "active", tab, "foot", tab, "shell" the tabs are at 6 and 11, so the app id is the 4
    // characters from 7. Later tabs stay in the title.
    const auto tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
    if (tab1 == std::string::npos || tab2 == std::string::npos) continue;
    e.active = line.substr(0, tab1) == "active";
    e.appId = line.substr(tab1 + 1, tab2 - tab1 - 1);
    e.title = line.substr(tab2 + 1);
    list.push_back(e);
  }
  return list;
}

std::optional<std::vector<std::string>> WlrootsDesktop::SwayViews() const {
  if (!row_->swayIpc) return std::nullopt;
  // Every view's app id and name, one a line, from the tree's JSON.
  const auto out =
      Output("swaymsg -t get_tree -r | grep -E '\"(app_id|name)\": \"' | sed 's/^ *//'");
  if (!out) return std::nullopt;
  std::vector<std::string> views;
  std::istringstream lines(*out);
  for (std::string line; std::getline(lines, line);)
    views.push_back(line);
  return views;
}

std::string WlrootsDesktop::TerminalInput() const {
  // Reads the whole file anew at each call; one that cannot be opened gives an empty string.
  std::ifstream in(terminalInput_, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace e2e
