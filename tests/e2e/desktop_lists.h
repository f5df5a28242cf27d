#pragma once
// What a desktop itself shows of a process's windows in its task list and its Alt-Tab list,
// asked of the desktop that on_xvfb.sh started (E2E_DESKTOP): Cinnamon's shell through its
// Eval, from its window-list applet and its own Alt-Tab code; KWin through a script over
// D-Bus, from its skip-taskbar and skip-switcher states. Window properties alone do not tell:
// muffin and mutter drop a dialog's skip-taskbar when its owner is no window they manage.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct DesktopLists {
  std::vector<std::string> tasks;     // titles of the windows in the task list
  std::vector<std::string> switcher;  // and in Alt-Tab
  // KWin only: in its overview (every normal window and dialog, whatever its skip states; the
  // normal ones are KRunner's window list too), and, of the first process's windows, those on
  // one virtual desktop only, not on every one.
  std::vector<std::string> overview;
  std::vector<std::string> pinned;
};

// The lists as they hold the windows of these processes; nullopt when the desktop did not
// answer, or is none that it knows how to ask.
std::optional<DesktopLists> AskDesktop(const std::vector<pid_t>& pids);

// Whether on_xvfb.sh started a desktop that AskDesktop can ask.
bool DesktopToAsk();

}  // namespace e2e
