/*
 * Asks the desktop's shell about windows, keyboard and desktops by running commands that
 * environment variables name, and parses what they print. Output runs the command, ParseWindow and
 * Windows read lines of pid, tab and title, and the Shell functions choose the variable. Nothing
 * is cached, so a caller that polls gets a fresh answer each time. In the optional results nullopt
 * means no usable answer, which differs from an empty one.
 */
#include "tests/e2e/session_shell.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace e2e {

namespace {

// The output of the command a variable names, or nullopt when there is none or it failed.
std::optional<std::string> Output(const char* variable, const std::string& argument = "") {
  const char* named = std::getenv(variable);
  if (named == nullptr || *named == '\0') return std::nullopt;
  const std::string command = argument.empty() ? named : std::string(named) + " " + argument;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    out.append(buffer, n);
  // A non-zero exit status discards even what was already read.
  if (pclose(pipe) != 0) return std::nullopt;
  return out;
}

std::optional<ShellWindow> ParseWindow(const std::string& line) {
  // An empty line is an answer: no window, told by pid 0.
  if (line.empty()) return ShellWindow{};
  const auto tab = line.find('\t');
  if (tab == std::string::npos) return std::nullopt;
  char* end = nullptr;
  const long pid = std::strtol(line.c_str(), &end, 10);
  // The number must end right at the first tab: "12\tfoo" gives pid 12 and "foo", "12x\tfoo" gives
  // nullopt.
  if (end != line.c_str() + tab) return std::nullopt;
  return ShellWindow{pid, line.substr(tab + 1)};
}

std::optional<std::vector<ShellWindow>> Windows(const char* variable) {
  const auto out = Output(variable);
  if (!out) return std::nullopt;
  std::vector<ShellWindow> windows;
  std::istringstream lines(*out);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    const auto window = ParseWindow(line);
    // One unreadable line voids the whole list, so a partial one never passes for complete.
    if (!window) return std::nullopt;
    windows.push_back(*window);
  }
  return windows;
}

}  // namespace

std::optional<std::vector<ShellWindow>> ShellTabList() {
  return Windows("E2E_SHELL_TABLIST");
}

std::optional<std::vector<ShellWindow>> ShellOverview() {
  return Windows("E2E_SHELL_OVERVIEW");
}

std::optional<std::vector<ShellWindow>> ShellPinned() {
  return Windows("E2E_SHELL_PINNED");
}

std::optional<int> ShellDesktop(int switchTo) {
  const auto out = Output("E2E_SHELL_DESKTOP", std::to_string(switchTo));
  int now = 0;
  if (!out || std::sscanf(out->c_str(), "%d", &now) != 1) return std::nullopt;
  return now;
}

std::optional<ShellWindow> ShellFocus() {
  const auto out = Output("E2E_SHELL_FOCUS");
  if (!out) return std::nullopt;
  // Without a newline find gives npos, and substr takes the whole output.
  return ParseWindow(out->substr(0, out->find('\n')));
}

std::string ShellKeyboard() {
  const auto out = Output("E2E_SHELL_KEYBOARD");
  return out ? out->substr(0, out->find('\n')) : "the shell says nothing of its keyboard";
}

bool ShellUnfocus() {
  // Only the exit status counts; a command that prints nothing still succeeds.
  return Output("E2E_SHELL_UNFOCUS").has_value();
}

std::optional<std::pair<int, int>> AppPoint() {
  const auto out = Output("E2E_APP_POINT");
  int x = 0, y = 0;
  if (!out || std::sscanf(out->c_str(), "%d %d", &x, &y) != 2) return std::nullopt;
  return std::pair{x, y};
}

std::optional<std::string> AppInput() {
  const char* path = std::getenv("E2E_APP_INPUT");
  if (path == nullptr || *path == '\0') return std::nullopt;
  // Binary, since the tests compare the exact bytes, such as "\r" for Enter.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

std::string Describe(const std::vector<ShellWindow>& windows) {
  std::string out;
  for (const ShellWindow& w : windows)
    out += (out.empty() ? "" : ", ") + std::to_string(w.pid) + " " + w.title;
  return out.empty() ? "none" : out;
}

}  // namespace e2e
