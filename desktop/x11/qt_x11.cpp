/*
 * Talks to the X server in raw Xlib and xcb terms so that callers deal in plain window ids,
 * rectangles and optionals. Some functions write hints on a window and flush at once, others read
 * the focus, the active window or the window manager's name with a round trip, and others pick
 * windows and times out of raw xcb events. The writers of _NET_WM_STATE depend on order:
 * MarkOutOfTaskList replaces the property while MarkOnEveryDesktop and MarkDemandsAttention append
 * to it, so it has to run first. ReadScaleHints and DisplayOpens open a short-lived connection of
 * their own.
 */
#include "desktop/x11/qt_x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XI2.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

namespace desktop::x11 {

namespace {
// Declared ahead because MapAgainForThePlayer calls it before its definition further down.
std::optional<unsigned long> CardinalOf(Display* display, unsigned long window, const char* name,
                                        Atom type);
}  // namespace

// No list gives the window back its whole rectangle; an empty list leaves it no area at all,
// neither drawn nor clickable.
void SetShape(Display* display, unsigned long window,
              const std::optional<std::vector<Rect>>& rects) {
  SetShapeOf(display, window, ShapeKind::Bounding, rects);
  SetShapeOf(display, window, ShapeKind::Input, rects);
}

void SetShapeOf(Display* display, unsigned long window, ShapeKind kind,
                const std::optional<std::vector<Rect>>& rects) {
  const int which = kind == ShapeKind::Bounding ? ShapeBounding : ShapeInput;
  if (!rects) {
    // Setting a mask of None removes the shape, which is not the same as setting a shape of zero
    // rectangles.
    XShapeCombineMask(display, window, which, 0, 0, None, ShapeSet);
  } else {
    std::vector<XRectangle> xr;
    xr.reserve(rects->size());
    for (const Rect& r : *rects) {
      // Right and bottom are exclusive: {0, 0, 1, 1} becomes one pixel of width 1 and height 1.
      // The protocol carries 16-bit values, so coordinates have to fit a short.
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

void MarkOutOfTaskList(Display* display, unsigned long window) {
  const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  // KWin lists every window in Alt-Tab unless told apart from the other two.
  Atom values[] = {XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False),
                   XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False),
                   XInternAtom(display, "_KDE_NET_WM_STATE_SKIP_SWITCHER", False)};
  // Replacing drops whatever states were there, sticky included. The window manager takes the list
  // over once the window is mapped, so this belongs before mapping.
  XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(values), 3);
  XFlush(display);
}

void MarkOnEveryDesktop(Display* display, unsigned long window) {
  // EWMH's value for "all desktops". Format 32 data is handed to Xlib as an array of long, even
  // where long has 64 bits; only the low 32 bits are sent.
  long all = 0xFFFFFFFF;
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_DESKTOP", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&all), 1);
  Atom sticky = XInternAtom(display, "_NET_WM_STATE_STICKY", False);
  // Appended, so that the skip states MarkOutOfTaskList wrote stay in the list.
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32,
                  PropModeAppend, reinterpret_cast<unsigned char*>(&sticky), 1);
  XFlush(display);
}

void MarkType(Display* display, unsigned long window, WindowType type) {
  Atom atom = XInternAtom(
      display,
      type == WindowType::Utility ? "_NET_WM_WINDOW_TYPE_UTILITY" : "_NET_WM_WINDOW_TYPE_NORMAL",
      False);
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&atom), 1);
  XFlush(display);
}

// The state of a mapped window is the window manager's to change, so this sends it a request and
// does not touch the property. Nothing waits for the answer: the window may still be modal on
// return.
void DropModalState(Display* display, unsigned long window) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
  e.xclient.format = 32;
  constexpr long kRemove = 0, kFromApplication = 1;
  e.xclient.data.l[0] = kRemove;
  // The next slot, for a second state to change, stays 0 from the initialiser.
  e.xclient.data.l[1] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MODAL", False));
  e.xclient.data.l[3] = kFromApplication;
  // Sent to the root with the substructure masks, since that is where a window manager listens for
  // such requests.
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(display);
}

// The window a property of the root names, 0 for none.
static unsigned long WindowNamedOnRoot(Display* display, const char* property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  unsigned long window = 0;
  // Reads a single item and insists on type, format and count, so a missing or malformed property
  // gives 0.
  if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, property, False),
                         0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                         &data) == Success &&
      type == XA_WINDOW && format == 32 && count == 1) {
    // Xlib returns format 32 items as longs, so a 32-bit read would be wrong in principle where
    // long has 64 bits.
    window = *reinterpret_cast<const unsigned long*>(data);
  }
  if (data != nullptr) XFree(data);
  return window;
}

// Goes in two steps: the root names a check window, and that window carries the name. An empty
// string means no name could be read, and RulesFor then applies no special rule.
std::string WindowManagerName(Display* display) {
  const unsigned long check = WindowNamedOnRoot(display, "_NET_SUPPORTING_WM_CHECK");
  if (check == 0) return "";
  // A window manager gone leaves its check window named on the root: the read then fails, and Qt
  // keeps Xlib's errors to itself.
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string name;
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  // The length counts 32-bit units: 64 of them allow 256 bytes of name, and a longer one is cut
  // there.
  if (XGetWindowProperty(display, check, XInternAtom(display, "_NET_WM_NAME", False), 0, 64, False,
                         utf8, &type, &format, &count, &after, &data) == Success &&
      type == utf8 && format == 8 && data != nullptr) {
    name.assign(reinterpret_cast<const char*>(data), count);
  }
  if (data != nullptr) XFree(data);
  return name;
}

void MarkFixedDialog(Display* display, unsigned long window) {
  // Motif hints: flags (functions, decorations), functions (move, close), decorations (border,
  // title, window menu), input mode, status.
  constexpr long kFunctions = 1, kDecorations = 2;
  constexpr long kMove = 4, kClose = 32;
  constexpr long kBorder = 2, kTitle = 8, kMenu = 16;
  // The sums are 1+2=3 for the flags, 4+32=36 for the functions and 2+8+16=26 for the decorations.
  // Resizing, minimising and maximising are left out, so they are not offered.
  long hints[5] = {kFunctions | kDecorations, kMove | kClose, kBorder | kTitle | kMenu, 0, 0};
  const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  // The Motif property uses its own atom as its type too.
  XChangeProperty(display, window, motif, motif, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(hints), 5);
  XFlush(display);
}

// Edits the protocol list as it stands, so it has to follow the creation of the native window; a
// list written afterwards would replace this one.
void DropPings(Display* display, unsigned long window) {
  Atom* protocols = nullptr;
  int count = 0;
  // No list means no ping to remove.
  if (XGetWMProtocols(display, window, &protocols, &count) == 0) return;
  const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
  std::vector<Atom> kept;
  for (int i = 0; i < count; ++i) {
    if (protocols[i] != ping) kept.push_back(protocols[i]);
  }
  XFree(protocols);
  // The other protocols, such as the close request, go back in their old order.
  XSetWMProtocols(display, window, kept.data(), static_cast<int>(kept.size()));
  XFlush(display);
}

// Says the same thing twice, as an EWMH state and as the older urgency flag, for window managers
// that heed only one of them.
void MarkDemandsAttention(Display* display, unsigned long window) {
  Atom attention = XInternAtom(display, "_NET_WM_STATE_DEMANDS_ATTENTION", False);
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32,
                  PropModeAppend, reinterpret_cast<unsigned char*>(&attention), 1);
  XWMHints* hints = XGetWMHints(display, window);
  XWMHints fresh{};
  // A window without hints gives null; the zeroed local then stands in, with no other flag set.
  XWMHints* h = hints != nullptr ? hints : &fresh;
  h->flags |= XUrgencyHint;
  XSetWMHints(display, window, h);
  if (hints != nullptr) XFree(hints);
  XFlush(display);
}

// Changes the input field alone and writes the other hints back as they were read.
void SetTakesInput(Display* display, unsigned long window, bool takes) {
  XWMHints* hints = XGetWMHints(display, window);
  XWMHints fresh{};
  XWMHints* h = hints != nullptr ? hints : &fresh;
  // Without this flag the input field would be ignored.
  h->flags |= InputHint;
  h->input = takes ? True : False;
  XSetWMHints(display, window, h);
  if (hints != nullptr) XFree(hints);
  XFlush(display);
}

// Withdraws the window and maps it again, so that the window manager manages it afresh and reads
// the new input hint and user time. Both must be written between the two steps.
void MapAgainForThePlayer(Display* display, unsigned long window, std::uint32_t userTime) {
  XWithdrawWindow(display, window, DefaultScreen(display));
  SetTakesInput(display, window, true);
  // A client may keep its user time on a separate window; a time written on the main window could
  // then be overlooked.
  const auto timeWindow = CardinalOf(display, window, "_NET_WM_USER_TIME_WINDOW", XA_WINDOW);
  // Widened because Xlib reads a long from this address.
  unsigned long time = userTime;
  XChangeProperty(display, timeWindow.value_or(window),
                  XInternAtom(display, "_NET_WM_USER_TIME", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&time), 1);
  XMapWindow(display, window);
  XFlush(display);
}

// Reports 0 when no particular window has the keyboard: focus on nothing, on the root, or
// following the pointer.
unsigned long FocusedWindow(Display* display) {
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  return focus == PointerRoot || focus == DefaultRootWindow(display) ? 0 : focus;
}

namespace {

// Reads one 32-bit value of the given type, window ids as well as cardinals. A missing, empty or
// differently typed property gives nullopt; a longer list gives its first item.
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
  if (data != nullptr) XFree(data);
  return value;
}

}  // namespace

// Looks where MapAgainForThePlayer writes. A time of 0 is a real value, by which a window asks for
// no focus when mapped, and differs from nullopt.
std::optional<std::uint32_t> UserTime(Display* display, unsigned long window) {
  const auto timeWindow = CardinalOf(display, window, "_NET_WM_USER_TIME_WINDOW", XA_WINDOW);
  const auto time =
      CardinalOf(display, timeWindow.value_or(window), "_NET_WM_USER_TIME", XA_CARDINAL);
  if (!time) return std::nullopt;
  return static_cast<std::uint32_t>(*time);
}

// Goes straight to the server, past the window manager. The window must be viewable, or the server
// answers with an error.
void GiveFocus(Display* display, unsigned long window) {
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XFlush(display);
}

// Only the extension's presence matters; the three codes are there because the call demands them.
bool HasXWaylandExtension(Display* display) {
  int opcode = 0, event = 0, error = 0;
  return XQueryExtension(display, "XWAYLAND", &opcode, &event, &error) != 0;
}

// A compositing manager owns a selection named after its screen, _NET_WM_CM_S0 for screen 0. The
// answer holds for this moment only.
bool Composited(Display* display) {
  const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
  return XGetSelectionOwner(display, XInternAtom(display, name.c_str(), False)) != None;
}

// Qt asks the server for a top-level window's position unless the event is marked as sent, in
// which case it takes the event's coordinates. Setting the mark in place saves that round trip,
// and is right only where those coordinates are relative to the root.
void TrustConfigurePosition(void* xcbEvent) {
  auto* event = static_cast<xcb_generic_event_t*>(xcbEvent);
  constexpr std::uint8_t kSent = 0x80;
  // Configure events are type 22, so 0x16 becomes 0x96; one already marked stays as it is.
  if ((event->response_type & ~kSent) == XCB_CONFIGURE_NOTIFY) event->response_type |= kSent;
}

// Zero can stand for "no XInput" because extension opcodes start at 128. PressedWindow and
// InputTime take the result.
int XInputOpcode(Display* display) {
  int opcode = 0, event = 0, error = 0;
  return XQueryExtension(display, "XInputExtension", &opcode, &event, &error) != 0 ? opcode : 0;
}

// Handles a press in either form, core or XInput2, and gives the window it was delivered to; 0 for
// other events.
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
  // 1+1+2+4+2+2+16 bytes: any padding would shift the fields off the wire layout.
  static_assert(sizeof(DeviceEventHead) == 28);
  const auto* head = static_cast<const DeviceEventHead*>(xcbEvent);
  // Event numbers are each extension's own, so the opcode has to match before evtype means
  // anything.
  if (head->extension != xinputOpcode || head->evtype != XI_ButtonPress) return 0;
  return head->event;
}

// Gives the server time of key and button events, pressed or released. Motion and the rest give
// nullopt.
std::optional<std::uint32_t> InputTime(const void* xcbEvent, int xinputOpcode) {
  constexpr std::uint8_t kSent = 0x80;
  const auto* event = static_cast<const xcb_generic_event_t*>(xcbEvent);
  const std::uint8_t type = event->response_type & ~kSent;
  // Core key and button events share their head: the time follows the detail.
  if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE || type == XCB_BUTTON_PRESS ||
      type == XCB_BUTTON_RELEASE)
    return static_cast<const xcb_key_press_event_t*>(xcbEvent)->time;
  if (type != XCB_GE_GENERIC || xinputOpcode == 0) return std::nullopt;
  // The same head as in PressedWindow, ending at the time, 12 bytes in.
  struct DeviceEventHead {
    std::uint8_t type, extension;
    std::uint16_t sequence;
    std::uint32_t length;
    std::uint16_t evtype, deviceid;
    std::uint32_t time;
  };
  const auto* head = static_cast<const DeviceEventHead*>(xcbEvent);
  if (head->extension != xinputOpcode) return std::nullopt;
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

bool ActiveWindowChanged(Display* display, const void* xcbEvent) {
  const auto* event = static_cast<const xcb_generic_event_t*>(xcbEvent);
  // The mask drops the sent bit, so a forwarded event counts like the server's own.
  if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
  const auto* notify = static_cast<const xcb_property_notify_event_t*>(xcbEvent);
  // Interned once: Xlib keeps the names it has asked for, so no round trip after the first.
  return notify->window == DefaultRootWindow(display) &&
         notify->atom == XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
}

// The test of ActiveWindowChanged for a name of the caller's choice; each new name costs one round
// trip.
bool RootPropertyChanged(Display* display, const void* xcbEvent, const char* property) {
  const auto* event = static_cast<const xcb_generic_event_t*>(xcbEvent);
  if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
  const auto* notify = static_cast<const xcb_property_notify_event_t*>(xcbEvent);
  return notify->window == DefaultRootWindow(display) &&
         notify->atom == XInternAtom(display, property, False);
}

// What the window manager announces, where FocusedWindow gives the server's view. 0 covers both no
// property and no active window.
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

// Sends what is queued without waiting for the server to act on it.
void Flush(Display* display) {
  XFlush(display);
}

std::optional<std::string> ResourceText(Display* display) {
  // Xlib read this string when the connection opened and still owns it: later changes do not show,
  // and it must not be freed here.
  const char* text = XResourceManagerString(display);
  if (text == nullptr) return std::nullopt;
  return std::string(text);
}

// Returns default hints if the display cannot be opened; a null name means the one in DISPLAY. The
// resource text is a copy, so it outlives the connection.
ServerScaleHints ReadScaleHints(const char* name) {
  ServerScaleHints hints;
  Display* display = XOpenDisplay(name);
  if (display == nullptr) return hints;
  hints.resources = ResourceText(display);
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
  if (monitors != nullptr) {
    const XRRMonitorInfo* chosen = nullptr;
    for (int i = 0; i < count; ++i) {
      // The first primary wins, else the first monitor: with only the second of three primary, the
      // first is taken, then replaced, and the third changes nothing.
      if (chosen == nullptr || (monitors[i].primary && !chosen->primary)) chosen = &monitors[i];
    }
    if (chosen != nullptr) {
      // RandR names a monitor by an atom, which takes another request to turn into text.
      if (char* atom = XGetAtomName(display, chosen->name)) {
        hints.primaryScreen = atom;
        XFree(atom);
      }
    }
    XRRFreeMonitors(monitors);
  }
  XCloseDisplay(display);
  return hints;
}

// Makes a real connection to find out, so it takes as long as connecting does.
bool DisplayOpens(const char* name) {
  Display* display = XOpenDisplay(name);
  if (display == nullptr) return false;
  XCloseDisplay(display);
  return true;
}

}  // namespace desktop::x11
