/*
 * Asks the running desktop which windows of the given processes it shows in its task list and
 * window switcher. AskDesktop picks the desktop by E2E_DESKTOP; both ways send JavaScript by
 * running gdbus through Output, and Parse turns the one-line answer into DesktopLists. Cinnamon's
 * answer is in gdbus's own output, KWin's has to be found in the log that E2E_DESKTOP_LOG names.
 * Without a usable answer the result is nullopt, so a caller can ask again.
 */
#include "tests/e2e/desktop_lists.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace e2e {
namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

// Runs a program with its arguments as given (no shell), and what it printed.
std::optional<std::string> Output(const std::vector<std::string>& argv) {
  int out[2];
  if (pipe(out) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    std::vector<char*> args;
    for (const auto& a : argv)
      args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // _exit skips the exit handlers and stdio buffers copied from the parent; 127 turns a failed
    // exec into nullopt below.
    _exit(127);
  }
  // With this end still open here, the read below would never see the end of the output.
  close(out[1]);
  std::string text;
  char buf[4096];
  // Read before waitpid: a child blocked on a full pipe would never exit.
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
    text.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

std::vector<std::string> Split(const std::string& s, char by) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, by))
    if (!part.empty()) parts.push_back(part);
  return parts;
}

// The list after "|KEY:" up to the next "|" (or the answer's end, or the quote that ends it);
// empty without one.
std::vector<std::string> Field(const std::string& answer, const char* key) {
  const std::string mark = std::string("|") + key + ":";
  // The added "|" lets the first field match like the rest and shifts positions by one, hence the
  // - 1 below: in "T:a/b|S:c" the mark "|S:" is found at 6, and 6 + 3 - 1 = 8 is the c.
  const auto at = ("|" + answer).find(mark);
  if (at == std::string::npos) return {};
  std::string list = answer.substr(at + mark.size() - 1);
  return Split(list.substr(0, list.find_first_of("|\"'\n")), '/');
}

// "T:a/b|S:c" as both desktops' scripts answer, KWin's with "|O:...|D:..." after.
std::optional<DesktopLists> Parse(const std::string& answer) {
  // Whatever gdbus prints before the T is skipped. Without O and D, as from Cinnamon, those lists
  // are empty.
  const auto t = answer.find("T:"), s = answer.find("|S:");
  if (t == std::string::npos || s == std::string::npos || s < t) return std::nullopt;
  const std::string from = answer.substr(t);
  return DesktopLists{Field(from, "T"), Field(from, "S"), Field(from, "O"), Field(from, "D")};
}

std::string PidArray(const std::vector<pid_t>& pids) {
  std::string list = "[";
  for (pid_t p : pids)
    list += (list.size() > 1 ? "," : "") + std::to_string(p);
  return list + "]";
}

// With no window list running, the script's answer has no "T:" and Parse gives nullopt; empty
// lists would pass for windows rightly left out.
std::optional<DesktopLists> AskCinnamon(const std::vector<pid_t>& pids) {
  // The window-list applets' own windows, and the windows its Alt-Tab code picks.
  const std::string js =
      "(() => { const pids = " + PidArray(pids) +
      "; const mine = w => pids.includes(w.get_pid()); const tasks = [];"
      " const lists = imports.ui.appletManager.getRunningInstancesForUuid("
      "'grouped-window-list@cinnamon.org');"
      " if (lists.length === 0) return 'no window list';"
      " lists.forEach(a => a.appLists.forEach(l => l.appList.forEach(g =>"
      "   g.groupState.metaWindows.forEach(w => { if (mine(w)) tasks.push(w.get_title()); }))));"
      " const sw = imports.ui.appSwitcher.appSwitcher.getWindowsForBinding("
      "   {get_name: () => 'switch-windows'}).filter(mine).map(w => w.get_title());"
      " return 'T:' + tasks.join('/') + '|S:' + sw.join('/'); })()";
  const auto out = Output({"gdbus", "call", "--session", "--dest", "org.Cinnamon", "--object-path",
                           "/org/Cinnamon", "--method", "org.Cinnamon.Eval", js});
  if (!out || out->find("(true") != 0) return std::nullopt;
  return Parse(*out);
}

// The order of pids matters: only windows of the first are checked for being on one desktop.
std::optional<DesktopLists> AskKWin(const std::vector<pid_t>& pids) {
  // KWin prints a script's lines in its log; a mark of this call's own finds the answer.
  static int calls = 0;
  // Process id and counter tell this answer from earlier ones in the log; the mark is also the
  // name the script is unloaded by.
  const std::string mark =
      "taskmole-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++calls);
  const std::string path = Env("XDG_RUNTIME_DIR") + "/" + mark + ".js";
  {
    // The block closes the stream, so the script is written out before KWin loads it.
    std::ofstream script(path);
    script << "var pids = " << PidArray(pids) << ", tasks = [], sw = [], all = [], one = [];\n"
           << "workspace.clientList().forEach(function (c) {\n"
           << "  if (pids.indexOf(c.pid) < 0) return;\n"
           << "  if (!c.skipTaskbar) tasks.push(c.caption);\n"
           << "  if (!c.skipSwitcher) sw.push(c.caption);\n"
           << "  if (c.normalWindow || c.dialog) all.push(c.caption);\n"
           << "  if (c.pid == pids[0] && !c.onAllDesktops) one.push(c.caption);\n"
           << "});\n"
           << "print('" << mark << " T:' + tasks.join('/') + '|S:' + sw.join('/') +\n"
           << "      '|O:' + all.join('/') + '|D:' + one.join('/'));\n";
  }
  const std::vector<std::string> call{"gdbus",        "call",          "--session",  "--dest",
                                      "org.kde.KWin", "--object-path", "/Scripting", "--method"};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> argv = call;
    argv.insert(argv.end(), more.begin(), more.end());
    return Output(argv);
  };
  std::optional<DesktopLists> lists;
  if (with({"org.kde.kwin.Scripting.loadScript", path, mark}) &&
      with({"org.kde.kwin.Scripting.start"})) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!lists && std::chrono::steady_clock::now() < until) {
      // Opened anew and read from the start on each pass, as the line may arrive after the call
      // returns.
      std::ifstream log(Env("E2E_DESKTOP_LOG"));
      for (std::string line; !lists && std::getline(log, line);) {
        // The space keeps a mark ending in -1 from matching one ending in -12.
        const auto at = line.find(mark + " ");
        if (at != std::string::npos) lists = Parse(line.substr(at + mark.size() + 1));
      }
      if (!lists) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  // Done after a failure or timeout too, so neither script nor file stays behind.
  with({"org.kde.kwin.Scripting.unloadScript", mark});
  std::remove(path.c_str());
  return lists;
}

}  // namespace

// Has to name the same desktops as AskDesktop, whose nullopt elsewhere would leave a test waiting
// until its timeout.
bool DesktopToAsk() {
  const std::string desktop = Env("E2E_DESKTOP");
  return desktop == "cinnamon" || desktop == "kde";
}

std::optional<DesktopLists> AskDesktop(const std::vector<pid_t>& pids) {
  const std::string desktop = Env("E2E_DESKTOP");
  if (desktop == "cinnamon") return AskCinnamon(pids);
  if (desktop == "kde") return AskKWin(pids);
  return std::nullopt;
}

}  // namespace e2e
