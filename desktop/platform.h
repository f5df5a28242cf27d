#pragma once
// What a front end provides: native windows and their images, menus, boxes, input, time.
// Geometry is in pixels; the portable runtime above it speaks twips, and the screen tells it
// how many twips a pixel is.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/canvas.h"
#include "desktop/picture.h"
#include "desktop/region.h"

namespace desktop {

using WindowId = std::uint32_t;  // 0 is no window

// Virtual-key codes, as AsyncKeyState and DialogKey take them.
constexpr int kVkReturn = 0x0D;
constexpr int kVkEscape = 0x1B;
constexpr int kVkDigit0 = 0x30;   // top row 0 to 9: 0x30 to 0x39
constexpr int kVkA = 0x41;        // letters A to Z: 0x41 to 0x5A
constexpr int kVkNumpad0 = 0x60;  // keypad 0 to 9: 0x60 to 0x69

enum class WindowStyle {
  Borderless,   // no frame, out of taskbars and switchers, not topmost
  FixedDialog,  // title bar with a close box, not resizable, not in the taskbar
  Child,        // a native child inside its parent (picture box, button)
};

// What a native window reports back to the runtime; calls arrive only while events are let run.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  // Paint the windowless controls over the persistent image, which the front end has drawn.
  virtual void PaintOverlay(Canvas& screen) = 0;
  // button: 1 left, 2 right, 4 middle; x, y in pixels of the window's client area.
  virtual void MouseDown(int button, int shift, int x, int y) = 0;
  virtual void CloseRequested() = 0;
  // A key that a dialog's keyboard handling sees: kVkReturn or kVkEscape.
  virtual void DialogKey(int virtualKey) = 0;
};

// What a front end reports about the desktop as a whole, as WindowEvents does for one window.
// The runtime listens (SetDesktopEvents); a front end reports through UsableAreaChanged() of
// window_rules.h, which runs the listener as a handler of native events is run.
class DesktopEvents {
 public:
  virtual ~DesktopEvents() = default;
  // The usable area changed (a panel came, went or moved): every outline is cut afresh.
  virtual void UsableAreaChanged() = 0;
};

struct WindowSpec {
  std::string name;  // the form's name: for tests, logs and the window's class hint
  WindowStyle style = WindowStyle::Borderless;
  WindowId parent = 0;
  std::string caption;
  WindowEvents* events = nullptr;
};

struct MenuItem {
  // The command a chosen leaf returns; for a submenu, what aboutToOpen knows it by; 0 for a
  // separator.
  int id = 0;
  std::string caption;
  bool separator = false;
  std::vector<MenuItem> items;  // non-empty: a submenu
};

struct ScreenInfo {
  int widthPx = 0;
  int heightPx = 0;
  float twipsPerPixelX = 15.0f;
  float twipsPerPixelY = 15.0f;
};

struct LocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

struct AppInfo {
  std::string folder;   // UTF-8, no trailing separator unless it is a root
  std::string exeName;  // without extension
  char separator = '/';
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Windows. Geometry is screen pixels for top-level windows, parent pixels for children.
  virtual WindowId CreateWindow(const WindowSpec& spec) = 0;
  // The window goes at once; its native object may stay until ReleaseDestroyed, which the
  // runtime calls only while no handler of any window runs.
  virtual void DestroyWindow(WindowId w) = 0;
  virtual void ReleaseDestroyed() {}
  virtual void SetGeometry(WindowId w, const Rect& r) = 0;
  // nullopt: a plain rectangular window. An empty region: nothing of it shows. The runtime has
  // cut it to the usable area already. false when the system refuses the region.
  virtual bool SetRegion(WindowId w, const std::optional<Region>& region) = 0;
  virtual void Show(WindowId w) = 0;  // with activation and the keyboard focus
  virtual void Hide(WindowId w) = 0;
  virtual void SetCaption(WindowId w, std::string_view caption) = 0;
  virtual void SetIcon(WindowId w, const Picture& icon) = 0;
  // The persistent image, at least as large as the window.
  virtual Canvas& Image(WindowId w) = 0;
  virtual void Invalidate(WindowId w) = 0;
  virtual WindowId CreateButton(WindowId parent, const Rect& r, std::string_view caption,
                                bool isDefault, std::function<void()> onClick) = 0;

  // Modal things; each returns when it is closed, letting events run meanwhile.
  // aboutToOpen runs before a submenu opens and may rewrite its items' captions.
  // Returns the id of the chosen item, or 0 when the menu was dismissed.
  virtual int PopupMenu(WindowId owner, MenuItem& root,
                        const std::function<void(MenuItem& submenu)>& aboutToOpen) = 0;
  virtual void MessageBox(std::string_view text, std::string_view title) = 0;
  virtual void RunModal(WindowId dialog, const std::function<bool()>& stillOpen) = 0;

  // Events and time.
  virtual void ProcessPendingEvents() = 0;
  // Wait until an event arrives (a key press included, where the platform reports one) or
  // maxMs have passed, whichever is first.
  virtual void WaitForEvents(int maxMs) = 0;
  virtual void Sleep(int ms) = 0;
  // Sleeps until the tick count reaches tick; at once when it has. A front end with a finer
  // clock than the tick wakes as the tick begins, not up to a millisecond after it.
  virtual void SleepUntil(std::uint32_t tick) {
    const auto left = static_cast<std::int32_t>(tick - Tick());
    if (left > 0) Sleep(left);
  }
  virtual std::uint32_t Tick() = 0;  // milliseconds, wrapping at 2^32
  virtual LocalTime Now() = 0;

  // GetAsyncKeyState: 0x8000 down now, 0x0001 pressed since the previous read of this key.
  virtual std::int16_t AsyncKeyState(int virtualKey) = 0;

  virtual ScreenInfo Screen() = 0;
  // The part of the primary screen that panels and taskbars leave free, in screen pixels;
  // nullopt when the system will not say. Where a desktop gives a program no positions on the
  // screen, only places within that part (Wayland's layer shell), it is reported with its
  // top-left at (0, 0), and top-level windows are placed relative to it.
  virtual std::optional<Rect> UsableArea() = 0;
  virtual AppInfo App() = 0;
  // An environment variable, UTF-8; nullopt when unset, or where the front end reads none.
  virtual std::optional<std::string> Environment(std::string_view) { return std::nullopt; }

  // Text in the system's ANSI code page, for the settings file. UTF-8 where that is the system's.
  virtual std::string ToAnsi(std::string_view utf8) { return std::string(utf8); }
  virtual std::string FromAnsi(std::string_view ansi) { return std::string(ansi); }

  // End the process at once: no handler, no destructor runs.
  [[noreturn]] virtual void EndProcess() = 0;
  // The same after a failure: exit status 1, and `why` in one line on standard error where the
  // process has one (a terminal, a log), so that whoever started it learns it failed.
  [[noreturn]] virtual void EndProcessFailed(std::string_view why) = 0;
};

// The front end in use; set once by the program's entry point (or a test).
Platform& Sys();
void SetPlatform(Platform* platform);

// Who hears what the front end reports about the desktop; nullptr while nobody listens.
DesktopEvents* DesktopListener();
void SetDesktopEvents(DesktopEvents* events);

}  // namespace desktop
