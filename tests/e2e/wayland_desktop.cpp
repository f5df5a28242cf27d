/*
 * Drives and reads a desktop by way of outside commands, the session's input daemon and a file of
 * typed input, asking afresh at each call. FromEnvironment picks the row of kRows that E2E_DESKTOP
 * names and fills in the settings. Where desktops differ, the row decides: its pointer kind how
 * Click works, its list kind how windows and the terminal are found. An object made any other way
 * has a null row, which those methods would dereference. Failures come back as false, nullopt or
 * an empty value, except for what SessionInput throws.
 */
#include "tests/e2e/wayland_desktop.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/e2e/session_shell.h"
#include "tests/e2e/wayland_screen.h"

namespace e2e {

namespace {

using Row = DesktopRow;
// Static storage matters: each WaylandDesktop keeps a pointer to its row, also when copied.
constexpr Row kRows[] = {
    {"sway-bottom", Row::SwaySeat, Row::SwayTreeToo, true, false},
    {"sway-top", Row::SwaySeat, Row::SwayTreeToo, true, false},
    {"phoc", Row::VirtualPointer, Row::ForeignToplevels, true, false},
    // KWin 5.27 offers the layer shell at version 3 only: the player forces the native front end.
    {"kde", Row::SessionPointer, Row::KWinList, false, true},
};

constexpr const char* kTerminalId = "taskmole-e2e-terminal";  // on_wlroots.sh's foot
constexpr const char* kKdeTerminal = "taskmole-foot";         // on_kde.sh's terminal, by title

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Takes the arguments by value because execvp wants writable char pointers; argv points into these
// strings, so they must not change once it is filled.
bool Run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    FILE* null = std::fopen("/dev/null", "w");
    // Only standard output is dropped; the command's error messages still reach the test's log.
    if (null != nullptr) dup2(fileno(null), 1);
    execvp(argv[0], argv.data());
    // _exit, so that a failed exec does not flush the stdio buffers copied from the test or run
    // its exit handlers; 127 makes Run return false.
    _exit(127);
  }
  int status = 0;
  // A signal can interrupt the wait, so it is tried again.
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Goes through the shell, so pipes and quotes work; any exit status but 0 discards what was read.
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

}  // namespace

std::optional<WaylandDesktop> WaylandDesktop::FromEnvironment() {
  const std::string name = Env("E2E_DESKTOP");
  for (const DesktopRow& row : kRows) {
    if (name != row.name) continue;
    WaylandDesktop d;
    d.row_ = &row;
    d.barAtTop_ = Env("E2E_BAR") == "top";
    const int bar = std::atoi(Env("E2E_BAR_HEIGHT").c_str());
    // A bottom bar of 30 leaves 738; with no height set, atoi gives 0 and the whole 768 stays
    // free. E2E_FREE_BOTTOM, when set, overrides both cases.
    d.bottom_ = d.barAtTop_ ? 768 : 768 - bar;
    if (const std::string free = Env("E2E_FREE_BOTTOM"); !free.empty())
      d.bottom_ = std::atoi(free.c_str());
    d.tools_ = Env("E2E_TOOLS");
    d.terminalInput_ = Env(row.lists == Row::KWinList ? "E2E_APP_INPUT" : "E2E_TERMINAL_INPUT");
    d.gameDisplay_ = Env("E2E_GAME_WAYLAND_DISPLAY");
    return d;
  }
  return std::nullopt;
}

QImage WaylandDesktop::Grab(const Rect& area) const {
  return CompositorGrab(area).value_or(QImage());
}

bool WaylandDesktop::Tap(const std::string& key) const {
  return SessionInput("keydown " + key) && SessionInput("keyup " + key);
}

// Each step runs only if the one before succeeded, so a failed parking move also makes the click
// false. The SessionPointer row leaves the pointer where it clicked.
bool WaylandDesktop::Click(int x, int y, int button) const {
  const std::string xs = std::to_string(x), ys = std::to_string(y), b = std::to_string(button);
  // The compositor draws the pointer into its pictures: after a click it goes back to where
  // on_wlroots.sh parked it at the start, clear of the game, so a picture of the screen taken
  // then is the one taken before.
  const std::string px = std::to_string(kPark.first), py = std::to_string(kPark.second);
  switch (row_->pointer) {
    case Row::SwaySeat:
      return Run({"swaymsg", "seat", "seat0", "cursor", "set", xs, ys}) &&
             Run({"swaymsg", "seat", "seat0", "cursor", "press", "button" + b}) &&
             Run({"swaymsg", "seat", "seat0", "cursor", "release", "button" + b}) &&
             Run({"swaymsg", "seat", "seat0", "cursor", "set", px, py});
    case Row::VirtualPointer:
      return Run({tools_ + "/taskmole_virtual_pointer", "1024", "768", "click", xs, ys, b}) &&
             Run({tools_ + "/taskmole_virtual_pointer", "1024", "768", "move", px, py});
    case Row::SessionPointer:
      return SessionInput("move " + xs + " " + ys) && SessionInput("click " + b);
  }
  return false;
}

std::optional<std::vector<TaskEntry>> WaylandDesktop::TaskList() const {
  std::vector<TaskEntry> list;
  // KWin's entries carry a pid and title but no app id, and active stays false for all of them;
  // TerminalActive therefore asks ShellFocus instead.
  if (row_->lists == Row::KWinList) {
    const auto windows = ShellTabList();
    if (!windows) return std::nullopt;
    for (const ShellWindow& w : *windows)
      list.push_back({false, w.pid, "", w.title});
    return list;
  }
  const auto out = Output("'" + tools_ + "/taskmole_toplevels'");
  if (!out) return std::nullopt;
  std::istringstream lines(*out);
  for (std::string line; std::getline(lines, line);) {
    // For "active", "foot" and "Hi" joined by tabs, tab1 is 6 and tab2 is 11: the app id is the 4
    // characters from 7, the title all from 12. A line with fewer than two tabs is skipped.
    const auto tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
    if (tab1 == std::string::npos || tab2 == std::string::npos) continue;
    list.push_back({line.substr(0, tab1) == "active", 0, line.substr(tab1 + 1, tab2 - tab1 - 1),
                    line.substr(tab2 + 1)});
  }
  return list;
}

std::optional<std::vector<std::string>> WaylandDesktop::SwayViews() const {
  if (row_->lists != Row::SwayTreeToo) return std::nullopt;
  // The quote after the colon leaves out null values. The pipeline's status is sed's, so a tree
  // without a match gives an empty list, not nullopt.
  const auto out =
      Output("swaymsg -t get_tree -r | grep -E '\"(app_id|name)\": \"' | sed 's/^ *//'");
  if (!out) return std::nullopt;
  std::vector<std::string> views;
  std::istringstream lines(*out);
  for (std::string line; std::getline(lines, line);)
    views.push_back(line);
  return views;
}

bool WaylandDesktop::IsTerminal(const TaskEntry& e) const {
  return row_->lists == Row::KWinList ? e.title == kKdeTerminal : e.appId == kTerminalId;
}

bool WaylandDesktop::TerminalActive() const {
  if (row_->lists == Row::KWinList) {
    const auto focus = ShellFocus();
    return focus && focus->title == kKdeTerminal;
  }
  const auto list = TaskList();
  if (!list) return false;
  // The first entry that is the terminal decides; with none in the list it counts as inactive.
  for (const TaskEntry& e : *list)
    if (IsTerminal(e)) return e.active;
  return false;
}

std::pair<int, int> WaylandDesktop::TerminalPoint() const {
  if (row_->lists == Row::KWinList) return AppPoint().value_or(std::pair{100, 100});
  return {100, 300};  // the terminal fills the free area of sway and phoc
}

// Reads the whole file again at each call; one that cannot be opened gives an empty string.
std::string WaylandDesktop::TerminalInput() const {
  std::ifstream in(terminalInput_, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace e2e
