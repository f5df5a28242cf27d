#pragma once
// What Qt does not say about an X window: its exact shape, and staying out of task lists.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desktop/region.h"

using Display = struct _XDisplay;

namespace desktop::x11 {

// Bounding and input shape alike, so a press on a cut-away part goes to what lies beneath.
// nullopt: the plain rectangle. An empty list: nothing of the window shows.
void SetShape(Display* display, unsigned long window,
              const std::optional<std::vector<Rect>>& rects);
// One of the two shapes alone.
enum class ShapeKind { Bounding, Input };
void SetShapeOf(Display* display, unsigned long window, ShapeKind kind,
                const std::optional<std::vector<Rect>>& rects);

// Asks panels, pagers and window switchers to leave the window out; set before the window is
// first mapped.
void MarkOutOfTaskList(Display* display, unsigned long window);

// On every workspace and virtual desktop, so that the game plays on the one in view: the
// desktop "all", and the sticky state added to the states set so far. Before the window is first
// mapped.
void MarkOnEveryDesktop(Display* display, unsigned long window);

// One window type and nothing more: Qt marks a frameless window with KDE's "override" type too,
// which would tell KWin that it is no ordinary window.
enum class WindowType { Normal, Utility };
void MarkType(Display* display, unsigned long window, WindowType type);

// Asks the window manager to take the modal state off a mapped window.
void DropModalState(Display* display, unsigned long window);

// The running window manager's own name (the _NET_WM_NAME of its check window), empty for none.
std::string WindowManagerName(Display* display);

// A dialog that can be moved and closed, and nothing else: no resizing, no minimise or
// maximise buttons where the window manager takes Motif hints (xfwm4 does). Its type is left
// alone (a dialog, or a normal window where qt_wm_rules.h says): Openbox offers minimise on a
// dialog whatever the hints say, and on a utility window too; the types it refuses minimise
// (toolbar, menu) would tell every window manager that the window is something it is not.
// Minimised anyway, the game shows it again.
void MarkFixedDialog(Display* display, unsigned long window);

// Leaves _NET_WM_PING out of the window's WM_PROTOCOLS, which Qt puts there: the window manager
// then never pings it, and never calls the program hung for a ping it could not answer while it
// waits on something else.
void DropPings(Display* display, unsigned long window);

// Asks the window manager, before the window is first mapped, for the player's attention to it
// (_NET_WM_STATE_DEMANDS_ATTENTION and the urgency hint), as a window that was not given the
// keyboard does.
void MarkDemandsAttention(Display* display, unsigned long window);

// Whether the window manager may give the window the keyboard (WM_HINTS input): a window
// that takes none until the player asks for it.
void SetTakesInput(Display* display, unsigned long window, bool takes);

// Maps a managed window anew, taking input, as if the player's action at `userTime` had opened
// it: window managers weigh the focus of a window when it maps, and refuse a later request for
// one that asked for none then.
void MapAgainForThePlayer(Display* display, unsigned long window, std::uint32_t userTime);

// The window with the X keyboard focus now: 0 for none, PointerRoot or the root.
unsigned long FocusedWindow(Display* display);

// The window's last user action as its program tells it (_NET_WM_USER_TIME, on the window
// that _NET_WM_USER_TIME_WINDOW names where it names one), in the server's time.
std::optional<std::uint32_t> UserTime(Display* display, unsigned long window);

// Gives the keyboard focus to an unmanaged window now, whatever focus change the server has seen
// last: no window manager decides for an unmanaged window, so the program sets the X focus
// itself rather than ask. Qt asks with the time of the last event it read, which loses to a
// window manager that moved the focus since.
void GiveFocus(Display* display, unsigned long window);

// Whether the X server says it is XWayland by its own extension (23.1 and later).
bool HasXWaylandExtension(Display* display);

// Whether a compositor draws the windows (an X compositing manager, or a Wayland compositor's
// window manager for XWayland): it owns the _NET_WM_CM_S<screen> selection, as the standard
// asks. Such a compositor draws a window's whole buffer, shape or not.
bool Composited(Display* display);

// Qt asks the server where a top-level window is after every ConfigureNotify the server sends,
// a round trip a pass. An unmanaged window's parent is the root, so the event's own position is
// right: marked as sent by a client, which Qt takes at its word. Other events pass unchanged.
void TrustConfigurePosition(void* xcbEvent);

// XInput2's major opcode on the server, 0 without it.
int XInputOpcode(Display* display);
// The window a button press went to, core or XInput2 (which Qt 6 asks for); 0 for any other
// event.
unsigned long PressedWindow(const void* xcbEvent, int xinputOpcode);

// The server time of a key or button press or release, core or XInput2; nullopt for any
// other event.
std::optional<std::uint32_t> InputTime(const void* xcbEvent, int xinputOpcode);

// Whether an event is the window manager's news of a new active window (_NET_ACTIVE_WINDOW on
// the root changed), and the window it names now: 0 for none, or where it names none.
bool ActiveWindowChanged(Display* display, const void* xcbEvent);
unsigned long ActiveWindow(Display* display);
// Whether an event is news of a change to that property of the root window.
bool RootPropertyChanged(Display* display, const void* xcbEvent, const char* property);

// Sends what is queued on the connection.
void Flush(Display* display);

// The server's resource text (RESOURCE_MANAGER, as xrdb sets it): Xft.dpi and the like.
std::optional<std::string> ResourceText(Display* display);

// What the X server says of the desktop's scale, asked before Qt starts (Qt reads its own dpi
// as it starts): the resource text, and the primary monitor's name as Qt names the screen
// (RandR's primary monitor, else its first). Nothing where the server does not answer.
struct ServerScaleHints {
  std::optional<std::string> resources;
  std::string primaryScreen;
};
ServerScaleHints ReadScaleHints(const char* name);

// Whether an X server answers at the display name (DISPLAY's when null).
bool DisplayOpens(const char* name);

}  // namespace desktop::x11
