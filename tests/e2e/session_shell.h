#pragma once
// What a Wayland session's shell knows and the X server does not (tests/e2e/on_gnome.sh ...):
// its Alt-Tab list, the window with the compositor's keyboard, and the Wayland app beside the
// game. Each is read by a command the session script names in a variable.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

struct ShellWindow {
  long pid = 0;  // 0 with no title: no window
  std::string title;
};

// The windows of the shell's own Alt-Tab list (E2E_SHELL_TABLIST); nullopt when the session
// names no such command or it failed.
std::optional<std::vector<ShellWindow>> ShellTabList();
// The window with the compositor's keyboard focus (E2E_SHELL_FOCUS); pid 0 for none.
std::optional<ShellWindow> ShellFocus();
// Where the shell has its keyboard, in words, for messages (E2E_SHELL_KEYBOARD).
std::string ShellKeyboard();
// Takes the keyboard from every window, as when the window that had it closes
// (E2E_SHELL_UNFOCUS); whether the shell did.
bool ShellUnfocus();
// The windows the shell's overview shows of the desktop in view (E2E_SHELL_OVERVIEW), and those
// on one virtual desktop only rather than on every one (E2E_SHELL_PINNED); nullopt when the
// session names no such command or it failed.
std::optional<std::vector<ShellWindow>> ShellOverview();
std::optional<std::vector<ShellWindow>> ShellPinned();
// Switches to the virtual desktop or workspace (from 1; 0 switches none) and says which is in
// view then (E2E_SHELL_DESKTOP N); nullopt when the session cannot.
std::optional<int> ShellDesktop(int switchTo = 0);
// A point inside the Wayland app's window (E2E_APP_POINT), in screen pixels.
std::optional<std::pair<int, int>> AppPoint();
// Everything typed into the Wayland app so far (E2E_APP_INPUT).
std::optional<std::string> AppInput();
// "pid title, pid title ...", for messages.
std::string Describe(const std::vector<ShellWindow>& windows);

}  // namespace e2e
