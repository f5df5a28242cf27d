#pragma once
// A wlroots desktop without X (tests/e2e/on_wlroots.sh), as a player sees and drives it: the
// screen through grim, keys through wtype, the pointer through the compositor's own seat
// commands (sway) or a virtual pointer (phoc), the task list as waybar's wlr/taskbar reads it
// (zwlr_foreign_toplevel_manager_v1) and, on sway, its tree. Each desktop is a row of a table.
#include <QImage>
#include <optional>
#include <string>
#include <vector>

#include "desktop/region.h"

namespace e2e {

using desktop::Rect;

// What differs from one wlroots desktop to the next.
struct WlrootsRow {
  const char* name;  // E2E_DESKTOP
  bool swayIpc;      // the pointer through `swaymsg seat`, and a tree to read
};

struct TaskEntry {
  bool active = false;  // the window with the compositor's keyboard
  std::string appId, title;
};

class WlrootsDesktop {
 public:
  // The desktop on_wlroots.sh started; nullopt outside one.
  static std::optional<WlrootsDesktop> FromEnvironment();

  const WlrootsRow& Row() const { return *row_; }
  Rect Screen() const { return {0, 0, 1024, 768}; }
  bool BarAtTop() const { return barAtTop_; }
  int BarHeight() const { return barHeight_; }
  // The bottom line of what the bar leaves free: the bar's top edge, or the screen's bottom.
  int Bottom() const { return barAtTop_ ? 768 : 768 - barHeight_; }
  static constexpr unsigned kBackdrop = 0x3a6ea5, kBar = 0x202020;  // on_wlroots.sh's colours

  QImage Grab(const Rect& area) const;  // RGB32, black where nothing could be read
  // Keys by X keysym name, the compositor's virtual keyboard: a tap, or a press held until the
  // release. False when wtype failed.
  bool Tap(const std::string& key) const;
  bool Press(const std::string& key);
  bool Release(const std::string& key);
  // The pointer: moved there, and a click of button 1 (left) or 3 (right). True once the
  // compositor took it.
  bool Click(int x, int y, int button) const;
  // The task list; nullopt when it could not be read.
  std::optional<std::vector<TaskEntry>> TaskList() const;
  // Sway's tree: the app ids and titles of every view in it; nullopt elsewhere.
  std::optional<std::vector<std::string>> SwayViews() const;
  // Every byte typed into the terminal beside the game so far.
  std::string TerminalInput() const;

 private:
  const WlrootsRow* row_ = nullptr;
  bool barAtTop_ = false;
  int barHeight_ = 0;
  std::string tools_, terminalInput_;
  std::vector<std::pair<std::string, int>> held_;  // keys held, by the wtype holding each
};

}  // namespace e2e
