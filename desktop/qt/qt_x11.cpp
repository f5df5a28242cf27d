/*
 * Talks to the X server through Xlib about window outlines, window manager properties and hints,
 * and focus, and picks facts out of raw xcb events. Functions that change a window flush before
 * they return, since Xlib otherwise holds requests in its buffer. Event readers mask off the sent
 * bit before they compare types, and need the opcode from XInputOpcode to recognise XInput2
 * events.
 */
#include "desktop/qt/qt_x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XI2.h>
#include <X11/extensions/shape.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

namespace desktop::qt {

namespace {
std::optional<unsigned long> CardinalOf(Display* display, unsigned long window, const char* name,
                                        Atom type);
}  // namespace

// Both shapes get the same outline, so clicks outside it fall through to whatever lies beneath.
void SetShape(Display* display, unsigned long window,
              const std::optional<std::vector<Rect>>& rects) {
  SetShapeOf(display, window, ShapeKind::Bounding, rects);
  SetShapeOf(display, window, ShapeKind::Input, rects);
}

// No value and an empty list are opposites: no value removes the shape and gives back the full
// rectangle, while an empty list leaves no area at all, as KeyboardWindow uses to let presses
// through.
void SetShapeOf(Display* display, unsigned long window, ShapeKind kind,
                const std::optional<std::vector<Rect>>& rects) {
  const int which = kind == ShapeKind::Bounding ? ShapeBounding : ShapeInput;
  if (!rects) {
    XShapeCombineMask(display, window, which, 0, 0, None, ShapeSet);
  } else {
    std::vector<XRectangle> xr;
    xr.reserve(rects->size());
    // Right and bottom are exclusive, so left 10 and right 25 give width 15. XRectangle has 16-bit
    // fields: positions must fit a short, and right and bottom must not be less than left and top.
    for (const Rect& r : *rects) {
      xr.push_back(XRectangle{static_cast<short>(r.left), static_cast<short>(r.top),
                              static_cast<unsigned short>(r.right - r.left),
                              static_cast<unsigned short>(r.bottom - r.top)});
    }
    // Our regions are kept in bands, sorted by top then left: the server may rely on it.
    XShapeCombineRectangles(display, window, which, 0, 0, xr.data(), static_cast<int>(xr.size()),
                            ShapeSet, YXBanded);
  }
  XFlush(display);
}

// This replaces the whole state list, so it has to come before MarkDemandsAttention, which appends
// to the same property.
void MarkOutOfTaskList(Display* display, unsigned long window) {
  const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  // KWin lists every window in Alt-Tab unless told apart from the other two.
  Atom values[] = {XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False),
                   XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False),
                   XInternAtom(display, "_KDE_NET_WM_STATE_SKIP_SWITCHER", False)};
  XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(values), 3);
  XFlush(display);
}

void MarkNormal(Display* display, unsigned long window) {
  Atom normal = XInternAtom(display, "_NET_WM_WINDOW_TYPE_NORMAL", False);
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&normal), 1);
  XFlush(display);
}

void MarkFixedDialog(Display* display, unsigned long window) {
  // Motif hints: flags (functions, decorations), functions (move, close), decorations (border,
  // title, window menu), input mode, status.
  constexpr long kFunctions = 1, kDecorations = 2;
  constexpr long kMove = 4, kClose = 32;
  constexpr long kBorder = 2, kTitle = 8, kMenu = 16;
  // Xlib takes format 32 data as an array of C longs, even where a long has 64 bits, so the
  // element type must stay long. The values come to flags 3, functions 36 and decorations 26;
  // resizing, minimising and maximising are left out.
  long hints[5] = {kFunctions | kDecorations, kMove | kClose, kBorder | kTitle | kMenu, 0, 0};
  const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  XChangeProperty(display, window, motif, motif, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(hints), 5);
  XFlush(display);
}

// A window manager pings only windows that list _NET_WM_PING, so once it is gone a missed answer
// cannot mark the window as hung. The other protocols, such as the close request, are written back
// unchanged.
void TakeNoPings(Display* display, unsigned long window) {
  Atom* protocols = nullptr;
  int count = 0;
  // Zero means the list could not be read: there is nothing to filter or free.
  if (XGetWMProtocols(display, window, &protocols, &count) == 0) return;
  const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
  std::vector<Atom> kept;
  for (int i = 0; i < count; ++i) {
    if (protocols[i] != ping) kept.push_back(protocols[i]);
  }
  XFree(protocols);
  XSetWMProtocols(display, window, kept.data(), static_cast<int>(kept.size()));
  XFlush(display);
}

// Asks in two ways, the _NET_WM_STATE atom and the older urgency bit in WM_HINTS, as window
// managers differ in which they heed.
void MarkDemandsAttention(Display* display, unsigned long window) {
  Atom attention = XInternAtom(display, "_NET_WM_STATE_DEMANDS_ATTENTION", False);
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32,
                  PropModeAppend, reinterpret_cast<unsigned char*>(&attention), 1);
  XWMHints* hints = XGetWMHints(display, window);
  XWMHints fresh{};
  // XSetWMHints writes the whole property, so existing hints are edited and written back rather
  // than lost. Only the structure Xlib allocated is freed; the fallback is on the stack.
  XWMHints* h = hints != nullptr ? hints : &fresh;
  h->flags |= XUrgencyHint;
  XSetWMHints(display, window, h);
  if (hints != nullptr) XFree(hints);
  XFlush(display);
}

void SetTakesInput(Display* display, unsigned long window, bool takes) {
  XWMHints* hints = XGetWMHints(display, window);
  XWMHints fresh{};
  XWMHints* h = hints != nullptr ? hints : &fresh;
  // The input field counts only when this flag is set.
  h->flags |= InputHint;
  h->input = takes ? True : False;
  XSetWMHints(display, window, h);
  if (hints != nullptr) XFree(hints);
  XFlush(display);
}

// Window managers read the input hint and user time as a window is mapped, so both are set between
// withdrawing and mapping. Changed after XMapWindow, they could come too late to decide the focus.
void MapAgainForThePlayer(Display* display, unsigned long window, std::uint32_t userTime) {
  XWithdrawWindow(display, window, DefaultScreen(display));
  SetTakesInput(display, window, true);
  // A client may keep its user time on a separate window named by this property; the time must go
  // where UserTime will look for it.
  const auto timeWindow = CardinalOf(display, window, "_NET_WM_USER_TIME_WINDOW", XA_WINDOW);
  unsigned long time = userTime;
  XChangeProperty(display, timeWindow.value_or(window),
                  XInternAtom(display, "_NET_WM_USER_TIME", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&time), 1);
  XMapWindow(display, window);
  XFlush(display);
}

unsigned long FocusedWindow(Display* display) {
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  // PointerRoot and the root window mean that no particular window has the keyboard, so they
  // become 0, which None already is.
  return focus == PointerRoot || focus == DefaultRootWindow(display) ? 0 : focus;
}

namespace {

// Reads a single 32-bit item, and gives no value when the property is absent, empty or of another
// type or format. If it holds several items, the first is returned.
std::optional<unsigned long> CardinalOf(Display* display, unsigned long window, const char* name,
                                        Atom type) {
  Atom got = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::optional<unsigned long> value;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1, False, type,
                         &got, &format, &count, &after, &data) == Success &&
      got == type && format == 32 && count == 1) {
    value = *reinterpret_cast<const unsigned long*>(data);
  }
  // Xlib may allocate a buffer even when the checks above fail, so it is freed on either path.
  if (data != nullptr) XFree(data);
  return value;
}

}  // namespace

std::optional<std::uint32_t> UserTime(Display* display, unsigned long window) {
  const auto timeWindow = CardinalOf(display, window, "_NET_WM_USER_TIME_WINDOW", XA_WINDOW);
  const auto time =
      CardinalOf(display, timeWindow.value_or(window), "_NET_WM_USER_TIME", XA_CARDINAL);
  if (!time) return std::nullopt;
  // X timestamps are 32 bits wide; the cast drops whatever the upper half of the long holds.
  return static_cast<std::uint32_t>(*time);
}

// The window must be viewable by the time the server handles this, or it answers with a BadMatch
// error. If the window later disappears, focus goes to its nearest viewable ancestor.
void TakeFocus(Display* display, unsigned long window) {
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XFlush(display);
}

bool HasXWaylandExtension(Display* display) {
  int opcode = 0, event = 0, error = 0;
  return XQueryExtension(display, "XWAYLAND", &opcode, &event, &error) != 0;
}

// A compositing manager owns this selection while it runs, one per screen: screen 0 gives
// _NET_WM_CM_S0. The answer holds only for the moment of the call.
bool Composited(Display* display) {
  const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
  return XGetSelectionOwner(display, XInternAtom(display, name.c_str(), False)) != None;
}

// By X convention a sent ConfigureNotify carries root coordinates, while a real one is relative to
// the parent. Setting the sent bit, which turns type 22 into 150, makes a receiver take the
// position as it stands. The event is changed in place, so this must run before it is handled.
void TrustConfigurePosition(void* xcbEvent) {
  auto* event = static_cast<xcb_generic_event_t*>(xcbEvent);
  constexpr std::uint8_t kSent = 0x80;
  if ((event->response_type & ~kSent) == XCB_CONFIGURE_NOTIFY) event->response_type |= kSent;
}

// The server assigns the opcode at run time. Zero can stand for a missing extension because
// extension opcodes start at 128.
int XInputOpcode(Display* display) {
  int opcode = 0, event = 0, error = 0;
  return XQueryExtension(display, "XInputExtension", &opcode, &event, &error) != 0 ? opcode : 0;
}

unsigned long PressedWindow(const void* xcbEvent, int xinputOpcode) {
  constexpr std::uint8_t kSent = 0x80;
  const auto* event = static_cast<const xcb_generic_event_t*>(xcbEvent);
  const std::uint8_t type = event->response_type & ~kSent;
  if (type == XCB_BUTTON_PRESS)
    return static_cast<const xcb_button_press_event_t*>(xcbEvent)->event;
  if (type != XCB_GE_GENERIC || xinputOpcode == 0) return 0;
  // The head of an XInput2 device event as it comes on the wire (xXIDeviceEvent): all in its
  // first 32 bytes, which xcb leaves where they were.
  struct DeviceEventHead {
    std::uint8_t type, extension;
    std::uint16_t sequence;
    std::uint32_t length;
    std::uint16_t evtype, deviceid;
    std::uint32_t time, detail, root, event;
  };
  // The fields add up to 28 bytes without padding (1+1+2+4+2+2+16), so each sits at its wire
  // offset, with event at byte 24.
  static_assert(sizeof(DeviceEventHead) == 28);
  const auto* head = static_cast<const DeviceEventHead*>(xcbEvent);
  // Event numbers are private to each extension, so evtype means something only once the extension
  // matches.
  if (head->extension != xinputOpcode || head->evtype != XI_ButtonPress) return 0;
  return head->event;
}

std::optional<std::uint32_t> InputTime(const void* xcbEvent, int xinputOpcode) {
  constexpr std::uint8_t kSent = 0x80;
  const auto* event = static_cast<const xcb_generic_event_t*>(xcbEvent);
  const std::uint8_t type = event->response_type & ~kSent;
  // Core key and button events share their head: the time follows the detail.
  if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE || type == XCB_BUTTON_PRESS ||
      type == XCB_BUTTON_RELEASE)
    return static_cast<const xcb_key_press_event_t*>(xcbEvent)->time;
  if (type != XCB_GE_GENERIC || xinputOpcode == 0) return std::nullopt;
  struct DeviceEventHead {
    std::uint8_t type, extension;
    std::uint16_t sequence;
    std::uint32_t length;
    std::uint16_t evtype, deviceid;
    std::uint32_t time;
  };
  const auto* head = static_cast<const DeviceEventHead*>(xcbEvent);
  if (head->extension != xinputOpcode) return std::nullopt;
  // Only key and button events count as input here; motion and other device events give no time.
  switch (head->evtype) {
    case XI_KeyPress:
    case XI_KeyRelease:
    case XI_ButtonPress:
    case XI_ButtonRelease:
      return head->time;
    default:
      return std::nullopt;
  }
}

// Such events arrive only if the connection has selected property changes on the root window.
bool ActiveWindowChanged(Display* display, const void* xcbEvent) {
  const auto* event = static_cast<const xcb_generic_event_t*>(xcbEvent);
  if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
  const auto* notify = static_cast<const xcb_property_notify_event_t*>(xcbEvent);
  // Interned once: Xlib keeps the names it has asked for, so no round trip after the first.
  return notify->window == DefaultRootWindow(display) &&
         notify->atom == XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
}

// This is the window manager's own record, whereas FocusedWindow asks the server, so the two can
// differ. Zero means no active window or no such property.
unsigned long ActiveWindow(Display* display) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  unsigned long active = 0;
  if (XGetWindowProperty(display, DefaultRootWindow(display),
                         XInternAtom(display, "_NET_ACTIVE_WINDOW", False), 0, 1, False, XA_WINDOW,
                         &type, &format, &count, &after, &data) == Success &&
      type == XA_WINDOW && format == 32 && count == 1) {
    active = *reinterpret_cast<const unsigned long*>(data);
  }
  if (data != nullptr) XFree(data);
  return active;
}

void Flush(Display* display) {
  XFlush(display);
}

// The string belongs to Xlib and dates from when the display was opened, so later resource changes
// do not show. The copy outlives the connection.
std::optional<std::string> ResourceText(Display* display) {
  const char* text = XResourceManagerString(display);
  if (text == nullptr) return std::nullopt;
  return std::string(text);
}

// A null name makes Xlib use DISPLAY. The trial connection is closed at once; main calls this
// before it creates QApplication.
bool DisplayOpens(const char* name) {
  Display* display = XOpenDisplay(name);
  if (display == nullptr) return false;
  XCloseDisplay(display);
  return true;
}

}  // namespace desktop::qt
