#pragma once
// A Wayland desktop without X for the game, as a player sees and drives it, each desktop a row of
// a table: the wlroots desktops of tests/e2e/on_wlroots.sh (the screen through grim, keys
// through a virtual keyboard that stays plugged in, the pointer through sway's own seat commands
// or a virtual pointer on phoc, the task list as waybar's wlr/taskbar reads it and, on sway, its
// tree) and KDE Plasma's KWin of tests/e2e/on_kde.sh --native (KWin's screenshots, its fake
// input, its own window list). Keys go to the input daemon of either (E2E_INPUT_SOCKET).
#include <sys/types.h>

#include <QImage>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/region.h"

namespace e2e {

using desktop::Rect;

// How each desktop is seen and driven.
struct DesktopRow {
  const char* name;  // E2E_DESKTOP
  enum Pointer { SwaySeat, VirtualPointer, SessionPointer } pointer;
  enum Lists { ForeignToplevels, SwayTreeToo, KWinList } lists;
  bool barOneColour;    // the bar is on_wlroots.sh's, of one colour
  bool frontEndForced;  // the native front end is not what `taskmole` chooses there
};

struct TaskEntry {
  bool active = false;  // the window with the compositor's keyboard
  long pid = 0;         // 0 where the list does not say
  std::string appId, title;
};

class WaylandDesktop {
 public:
  // The desktop its script started; nullopt outside one.
  static std::optional<WaylandDesktop> FromEnvironment();

  const DesktopRow& Row() const { return *row_; }
  Rect Screen() const { return {0, 0, 1024, 768}; }
  bool BarAtTop() const { return barAtTop_; }
  // The bottom line of what the panels leave free: the bar's top edge, or the screen's bottom.
  int Bottom() const { return bottom_; }
  // The compositor's socket for the game, where the command's own WAYLAND_DISPLAY is not it.
  const std::string& GameDisplay() const { return gameDisplay_; }
  static constexpr unsigned kBar = 0x202020;              // the colour of on_wlroots.sh's bar
  static constexpr std::pair<int, int> kPark{1000, 384};  // on_wlroots.sh's pointer at rest

  QImage Grab(const Rect& area) const;  // RGB32, null when nothing could be read
  // A key by its X keysym name through the compositor's virtual keyboard; false when it failed.
  bool Tap(const std::string& key) const;
  // The pointer moved there and button 1 (left) or 3 (right) clicked; true once it was taken.
  bool Click(int x, int y, int button) const;
  // The task list; nullopt when it could not be read.
  std::optional<std::vector<TaskEntry>> TaskList() const;
  // Sway's tree: the app ids and names of every node, one a line; nullopt elsewhere.
  std::optional<std::vector<std::string>> SwayViews() const;
  // The terminal that had the keyboard at the start: whether it has it now, a point inside it,
  // and every byte typed into it so far.
  bool TerminalActive() const;
  std::pair<int, int> TerminalPoint() const;
  std::string TerminalInput() const;
  // Whether an entry of a task list is the terminal.
  bool IsTerminal(const TaskEntry& e) const;

 private:
  const DesktopRow* row_ = nullptr;
  bool barAtTop_ = false;
  int bottom_ = 768;
  std::string tools_, terminalInput_, gameDisplay_;
};

}  // namespace e2e
