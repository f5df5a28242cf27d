/*
 * Looks at the X server and types into it over one connection that lives as long as the object.
 * Most window queries go through Read() for properties or XQueryTree for the tree, and a failed
 * request turns into an empty or zero answer because the constructor installs an error handler
 * that ignores errors. Keys and pointer moves try the session's input daemon first and XTEST last,
 * with the compositor in between for keys; Grab also asks the compositor before the server.
 * Requests without a reply are flushed when they need only be sent, and synced when the server
 * must have handled them before the call returns.
 */
#include "tests/e2e/x_client.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/e2e/wayland_screen.h"

namespace e2e {

namespace {

// Owns memory that Xlib handed out and that has to go back through XFree.
template <class T>
using XPtr = std::unique_ptr<T, XFreeDeleter>;

void SleepMs(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The keycode of a keysym in the server's mapping of the moment: Xlib's own copy follows only
// the notices its connection reads, and a keymap uploaded while the tests run is followed too.
KeyCode CodeOf(Display* d, KeySym sym) {
  int minCode = 0, maxCode = 0, perCode = 0;
  XDisplayKeycodes(d, &minCode, &maxCode);
  KeySym* syms =
      XGetKeyboardMapping(d, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
  if (syms == nullptr) return 0;
  KeyCode found = 0;
  // Goes column by column, so a key that gives the keysym without a modifier wins over a lower
  // keycode that needs Shift. With minCode 8 and perCode 4, column 1 of code 10 is syms[9].
  for (int column = 0; column < perCode && found == 0; ++column) {
    for (int code = minCode; code <= maxCode && found == 0; ++code) {
      if (syms[(code - minCode) * perCode + column] == sym) found = static_cast<KeyCode>(code);
    }
  }
  XFree(syms);
  return found;
}

// A keysym's name for a session's input daemon; one without a name by its number.
std::string KeyName(unsigned long keysym) {
  const char* name = XKeysymToString(keysym);
  char number[32];
  std::snprintf(number, sizeof number, "0x%lx", keysym);
  return name != nullptr ? name : number;
}

}  // namespace

// Also 0 when no key carries the keysym.
int KeycodeNow(unsigned long keysym) {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return 0;
  const int code = XKeysymToKeycode(d, keysym);
  XCloseDisplay(d);
  return code;
}

// Windows come and go while the tests look at them: a request about one that is gone fails,
// and the answer reads as "nothing there" instead of ending the tests.
static int IgnoreXErrors(Display*, XErrorEvent*) {
  // Xlib ignores the value; what counts is that the handler returns, where the default one would
  // end the process.
  return 0;
}

void XFreeDeleter::operator()(void* p) const {
  if (p != nullptr) XFree(p);
}

XClient::XClient() : display_(XOpenDisplay(nullptr)) {
  // Throwing here means the destructor never runs, so it needs no check for a null display.
  if (display_ == nullptr) throw std::runtime_error("no X display: set DISPLAY");
  // The handler holds for the whole process, other X connections in it included.
  XSetErrorHandler(IgnoreXErrors);
  // Keypad digits are digits only with NumLock on, as on Windows: a player plays with it on.
  const unsigned int numLock = XkbKeysymToModifiers(display_, XK_Num_Lock);
  if (numLock != 0) XkbLockModifiers(display_, XkbUseCoreKbd, numLock, numLock);
  // Makes sure NumLock is locked in the server before the first key is sent.
  XSync(display_, False);
}

XClient::~XClient() {
  XCloseDisplay(display_);
}

// Reads up to 1 << 20 units of four bytes, which is 4 MiB. A property of another type comes back
// with its real format but a count of 0, so callers that index into the items must check the count
// as well as the format.
XClient::Property XClient::Read(XWindow w, const char* name, unsigned long type) const {
  Property p;
  Atom actual = None;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, w, XInternAtom(display_, name, False), 0, 1 << 20, False, type,
                         &actual, &p.format, &p.count, &after, &data) != Success) {
    return Property{};
  }
  p.data.reset(data);
  // A missing property has no data; the reset leaves format and count at 0, which the callers'
  // format checks turn down.
  if (data == nullptr) p = Property{};
  return p;
}

XWindow XClient::Root() const {
  return DefaultRootWindow(display_);
}

Rect XClient::ScreenRect() const {
  const int s = DefaultScreen(display_);
  return Rect{0, 0, DisplayWidth(display_, s), DisplayHeight(display_, s)};
}

Rect XClient::WorkArea() const {
  const Property p = Read(Root(), "_NET_WORKAREA", XA_CARDINAL);
  // Without a usable property, as with no window manager, the whole screen counts as free.
  if (p.format != 32 || p.count < 4) return ScreenRect();
  const long* v = p.Longs();
  // The property holds x, y, width and height, while Rect holds edges: 0, 30, 1024, 738 becomes a
  // bottom of 768. Only the first four values, those of the first desktop, are used.
  return Rect{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[0] + v[2]),
              static_cast<int>(v[1] + v[3])};
}

std::string XClient::Title(XWindow w) const {
  const Property p = Read(w, "_NET_WM_NAME", XInternAtom(display_, "UTF8_STRING", False));
  // An empty _NET_WM_NAME falls through to WM_NAME as a missing one does.
  if (p.format == 8 && p.count > 0) {
    return std::string(reinterpret_cast<const char*>(p.data.get()), p.count);
  }
  char* name = nullptr;
  if (XFetchName(display_, w, &name) != 0 && name != nullptr) {
    // The returned string is copied from name before owned frees it.
    XPtr<char> owned(name);
    return name;
  }
  return {};
}

// The server lists children from the bottom of the stack to the top, an order FindViewable builds
// on. A window that is gone has none.
std::vector<XWindow> XClient::Children(XWindow w) const {
  Window root = 0, parent = 0;
  Window* kids = nullptr;
  unsigned int n = 0;
  std::vector<XWindow> out;
  if (XQueryTree(display_, w, &root, &parent, &kids, &n) != 0 && kids != nullptr) {
    XPtr<Window> owned(kids);
    out.assign(kids, kids + n);
  }
  return out;
}

// Climbs parent by parent until the next one up is the root. If a window vanishes on the way, the
// last one reached is the answer.
XWindow XClient::TopLevel(XWindow w) const {
  for (;;) {
    Window root = 0, parent = 0;
    Window* kids = nullptr;
    unsigned int n = 0;
    if (XQueryTree(display_, w, &root, &parent, &kids, &n) == 0) return w;
    // The list of children is not used here, but every query allocates it anew.
    XPtr<Window> owned(kids);
    // Only the root has no parent, so the root gives itself.
    if (parent == root || parent == 0) return w;
    w = parent;
  }
}

std::string XClient::ClientTitle(XWindow w) const {
  std::string title = Title(w);
  // A window manager's frame has no title of its own; the window it holds has.
  for (XWindow c : title.empty() ? Children(w) : std::vector<XWindow>{}) {
    // Looks one level down only, and the first child with a title wins.
    title = Title(c);
    if (!title.empty()) break;
  }
  return title;
}

bool XClient::Viewable(XWindow w) const {
  XWindowAttributes a{};
  // IsViewable means that the window and all its ancestors are mapped; other windows may still
  // cover it.
  return XGetWindowAttributes(display_, w, &a) != 0 && a.map_state == IsViewable;
}

bool XClient::OverrideRedirect(XWindow w) const {
  XWindowAttributes a{};
  return XGetWindowAttributes(display_, w, &a) != 0 && a.override_redirect;
}

// Walks the whole tree depth first with a stack of its own. Children are pushed bottom to top and
// popped from the end, so matches come topmost first, and a parent before the windows in it.
std::vector<XWindow> XClient::FindViewable(std::string_view title) const {
  std::vector<XWindow> found;
  std::vector<XWindow> todo{Root()};
  while (!todo.empty()) {
    const XWindow w = todo.back();
    todo.pop_back();
    if (w != Root() && Viewable(w) && Title(w) == title) found.push_back(w);
    // Children of windows that do not match are searched too, since a client's window may sit
    // inside a frame.
    for (XWindow c : Children(w))
      todo.push_back(c);
  }
  return found;
}

std::optional<XWindow> XClient::FindOne(std::string_view title) const {
  const auto all = FindViewable(title);
  if (all.empty()) return std::nullopt;
  // With several matches this is the topmost, by the order of FindViewable.
  return all.front();
}

Rect XClient::Geometry(XWindow w) const {
  XWindowAttributes a{};
  if (XGetWindowAttributes(display_, w, &a) == 0) return {};
  int x = 0, y = 0;
  Window child = 0;
  // The attributes give a position relative to the parent, which may be a frame, so the origin is
  // translated to the root. Width and height leave out the X border.
  XTranslateCoordinates(display_, w, Root(), 0, 0, &x, &y, &child);
  return Rect{x, y, x + a.width, y + a.height};
}

std::vector<Rect> XClient::Shape(XWindow w, bool input) const {
  int count = 0, ordering = 0;
  XRectangle* rects =
      XShapeGetRectangles(display_, w, input ? ShapeInput : ShapeBounding, &count, &ordering);
  XPtr<XRectangle> owned(rects);
  std::vector<Rect> out;
  for (int i = 0; i < count; ++i) {
    const XRectangle& r = rects[i];
    // Right and bottom are exclusive: x 10 with width 20 ends at 30.
    out.push_back(Rect{r.x, r.y, r.x + r.width, r.y + r.height});
  }
  return out;
}

// May also give 0 (None) or 1 (PointerRoot), which are no windows.
XWindow XClient::Focus() const {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  return focus;
}

void XClient::GiveFocus(XWindow w) const {
  // A window that is not viewable cannot take the focus: the server refuses with an error, which
  // is ignored, and the focus stays where it was.
  XSetInputFocus(display_, w, RevertToParent, CurrentTime);
  XFlush(display_);
}

std::vector<XWindow> XClient::ClientList() const {
  const Property p = Read(Root(), "_NET_CLIENT_LIST", XA_WINDOW);
  if (p.format != 32) return {};
  return std::vector<XWindow>(p.Longs(), p.Longs() + p.count);
}

bool XClient::OfProcess(XWindow w, long pid) const {
  const auto owner = Cardinals(w, "_NET_WM_PID");
  // A window without the property belongs to no process here, whatever pid is asked for.
  return !owner.empty() && owner.front() == pid;
}

std::vector<std::string> XClient::AtomList(XWindow w, const char* property) const {
  const Property p = Read(w, property, XA_ATOM);
  std::vector<std::string> out;
  for (unsigned long i = 0; p.format == 32 && i < p.count; ++i) {
    XPtr<char> name(XGetAtomName(display_, static_cast<Atom>(p.Longs()[i])));
    // An atom without a name leaves an empty string, so positions still match the property's
    // items.
    out.emplace_back(name ? name.get() : "");
  }
  return out;
}

XWindow XClient::TransientFor(XWindow w) const {
  Window owner = 0;
  return XGetTransientForHint(display_, w, &owner) != 0 ? owner : 0;
}

std::vector<long> XClient::Cardinals(XWindow w, const char* property) const {
  const Property p = Read(w, property, XA_CARDINAL);
  if (p.format != 32) return {};
  return std::vector<long>(p.Longs(), p.Longs() + p.count);
}

std::optional<std::pair<Rect, Rect>> XClient::SizeLimits(XWindow w) const {
  XSizeHints hints{};
  long supplied = 0;
  if (XGetWMNormalHints(display_, w, &hints, &supplied) == 0) return std::nullopt;
  // Both limits must be set, or there is no answer. A window of fixed size gives two equal
  // rectangles.
  if ((hints.flags & PMinSize) == 0 || (hints.flags & PMaxSize) == 0) return std::nullopt;
  return std::pair{Rect{0, 0, hints.min_width, hints.min_height},
                   Rect{0, 0, hints.max_width, hints.max_height}};
}

// Asks the server each time, because XResourceManagerString would give the copy Xlib took when the
// connection was opened.
std::optional<std::string> XClient::Resources() const {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, DefaultRootWindow(display_), XA_RESOURCE_MANAGER, 0, 1 << 20,
                         False, XA_STRING, &type, &format, &count, &after, &data) != Success ||
      data == nullptr) {
    return std::nullopt;
  }
  std::string text(reinterpret_cast<const char*>(data), count);
  XFree(data);
  if (type != XA_STRING) return std::nullopt;
  return text;
}

// An empty string sets an empty property, which is not the same as nullopt, which removes it.
void XClient::SetResources(const std::optional<std::string>& text) const {
  const Window root = DefaultRootWindow(display_);
  if (text) {
    XChangeProperty(display_, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text->data()),
                    static_cast<int>(text->size()));
  } else {
    XDeleteProperty(display_, root, XA_RESOURCE_MANAGER);
  }
  // A program started after this call finds the new text already on the root.
  XSync(display_, False);
}

QImage XClient::Grab(const Rect& area) const {
  if (auto shot = CompositorGrab(area)) return *shot;
  const Rect s = ScreenRect();
  // XGetImage fails for an area that reaches beyond the screen, so only the part on it is asked
  // for. The result keeps the size of the whole area, black outside.
  const Rect r{std::max(area.left, s.left), std::max(area.top, s.top),
               std::min(area.right, s.right), std::min(area.bottom, s.bottom)};
  QImage out(std::max(0, area.right - area.left), std::max(0, area.bottom - area.top),
             QImage::Format_RGB32);
  out.fill(Qt::black);
  if (r.Empty()) return out;
  XImage* img = XGetImage(display_, Root(), r.left, r.top, static_cast<unsigned>(r.right - r.left),
                          static_cast<unsigned>(r.bottom - r.top), AllPlanes, ZPixmap);
  if (img == nullptr) return out;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      const unsigned long p = XGetPixel(img, x - r.left, y - r.top);
      // For an area that starts at x -10, screen column 0 lands in image column 10. The mask keeps
      // the low 24 bits as the colour and the alpha is set to opaque.
      out.setPixel(x - area.left, y - area.top, 0xFF000000u | static_cast<QRgb>(p & 0xFFFFFF));
    }
  }
  XDestroyImage(img);
  return out;
}

void XClient::Save(const QImage& image, const std::string& path) const {
  image.save(QString::fromStdString(path), "PNG");
}

bool XClient::KeyIsDown(unsigned long keysym) const {
  char keys[32];
  XQueryKeymap(display_, keys);
  const KeyCode code = XKeysymToKeycode(display_, keysym);
  // The map has one bit for each of 256 keycodes: code 38 is bit 6 of byte 4. A keysym without a
  // key has code 0, whose bit is never set since keycodes start at 8.
  return (keys[code / 8] & (1 << (code % 8))) != 0;
}

bool XClient::HasKeyboard(std::string_view namePrefix) const {
  int count = 0;
  XIDeviceInfo* devices = XIQueryDevice(display_, XIAllDevices, &count);
  bool found = false;
  for (int i = 0; i < count && !found; ++i) {
    // Slave devices are the actual keyboards; a master only merges what its slaves send. The loop
    // ends at the first match.
    found = devices[i].use == XISlaveKeyboard && devices[i].enabled &&
            std::string_view(devices[i].name).substr(0, namePrefix.size()) == namePrefix;
  }
  XIFreeDeviceInfo(devices);
  return found;
}

// Takes the first route that accepts the key: the input daemon, the compositor, then XTEST. With
// XTEST the keycode is looked up at each press, so a keymap changed in between is followed.
void XClient::KeyDown(unsigned long keysym) const {
  // A session's input daemon answers once the compositor took the key, which it may give to a
  // Wayland program and never to XWayland.
  if (SessionInput("keydown " + KeyName(keysym))) return;
  if (CompositorKey(XKeysymToString(keysym), true)) {
    // The press goes through another program: it is taken once the server has the key down.
    WaitForKey(keysym, true);
    return;
  }
  XTestFakeKeyEvent(display_, CodeOf(display_, keysym), True, CurrentTime);
  XFlush(display_);
}

// Tries the routes in the same order as KeyDown, so that a release goes the way its press went.
void XClient::KeyUp(unsigned long keysym) const {
  if (SessionInput("keyup " + KeyName(keysym))) return;
  if (CompositorKey(XKeysymToString(keysym), false)) {
    WaitForKey(keysym, false);
    return;
  }
  XTestFakeKeyEvent(display_, CodeOf(display_, keysym), False, CurrentTime);
  XFlush(display_);
}

// Polls the server's key map every millisecond and returns without a word when the time is up, so
// a caller that must be sure has to check KeyIsDown itself. The steady clock keeps the limit right
// when the system time is changed.
void XClient::WaitForKey(unsigned long keysym, bool down) const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (KeyIsDown(keysym) != down && std::chrono::steady_clock::now() < until)
    SleepMs(1);
}

void XClient::Tap(unsigned long keysym, int holdMs) const {
  KeyDown(keysym);
  // The hold starts after KeyDown returns, so any wait for the compositor comes on top of it.
  SleepMs(holdMs);
  KeyUp(keysym);
}

void XClient::AltTab() const {
  KeyDown(XK_Alt_L);
  // The pauses keep the order clear to a window manager: Alt is down before Tab comes and still
  // down after Tab is up. With Tab's own 30 ms hold, Alt is held for at least 90 ms.
  SleepMs(30);
  Tap(XK_Tab);
  SleepMs(30);
  KeyUp(XK_Alt_L);
}

// Finds out by trying to grab the keyboard itself: AlreadyGrabbed means another client has it. A
// free keyboard is therefore taken for a moment, and the sync sees to it that it is free again
// before the call returns.
bool XClient::KeyboardGrabbed() const {
  const int grab =
      XGrabKeyboard(display_, Root(), False, GrabModeAsync, GrabModeAsync, CurrentTime);
  if (grab == GrabSuccess) XUngrabKeyboard(display_, CurrentTime);
  XSync(display_, False);
  return grab == AlreadyGrabbed;
}

void XClient::MoveTo(int x, int y) const {
  if (SessionInput("move " + std::to_string(x) + " " + std::to_string(y))) return;
  XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
  XFlush(display_);
}

void XClient::Click(int button, int x, int y) const {
  MoveTo(x, y);
  // Gives the window under the pointer time to notice it before the button goes down.
  SleepMs(30);
  // Press and release both go through the daemon or both through XTEST, so no button is pressed on
  // one device and released on another.
  if (HasSessionInput()) {
    SessionInput("buttondown " + std::to_string(button));
    SleepMs(30);
    SessionInput("buttonup " + std::to_string(button));
    return;
  }
  XTestFakeButtonEvent(display_, static_cast<unsigned>(button), True, CurrentTime);
  XFlush(display_);
  SleepMs(30);
  XTestFakeButtonEvent(display_, static_cast<unsigned>(button), False, CurrentTime);
  XFlush(display_);
}

// Sends the message straight to the window: with an empty event mask it goes to the client that
// created it. This is a request, so the window may still be open when the call returns, and its
// program may ask the player first or refuse.
void XClient::RequestClose(XWindow w) const {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, w, False, NoEventMask, &ev);
  XFlush(display_);
}

std::string XClient::WindowManager() const {
  const Property p = Read(Root(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  // The root's property names a small window that the window manager keeps, and that window's
  // title is the manager's name. If it is gone, the title is empty.
  return p.format == 32 && p.count == 1 ? Title(static_cast<XWindow>(p.Longs()[0])) : "";
}

void XClient::Iconify(XWindow w) const {
  XIconifyWindow(display_, w, DefaultScreen(display_));
  XFlush(display_);
}

bool XClient::Urgent(XWindow w) const {
  const Property p = Read(w, "WM_HINTS", XA_WM_HINTS);
  // The first item of WM_HINTS is its flags field, and urgency is one bit of it.
  return p.format == 32 && p.count >= 1 && (p.Longs()[0] & XUrgencyHint) != 0;
}

long XClient::WmState(XWindow w) const {
  const Atom state = XInternAtom(display_, "WM_STATE", False);
  // The property's type is the atom WM_STATE too, not CARDINAL.
  const Property p = Read(w, "WM_STATE", state);
  return p.format == 32 && p.count >= 1 ? p.Longs()[0] : 0;
}

void XClient::WatchProperties(XWindow w) {
  // Replaces whatever events this connection had selected on the window before. The sync makes the
  // selection hold before the caller goes on to cause a change.
  XSelectInput(display_, w, PropertyChangeMask);
  XSync(display_, False);
}

// Takes all waiting events of the window off the queue and counts each under its own property, so
// asking about one loses none of the others. Totals are never reset: after two changes the answer
// is 2, after one more it is 3, so compare two readings. Removing a property counts as a change.
int XClient::PropertyChanges(XWindow w, const char* property) {
  XEvent ev;
  while (XCheckTypedWindowEvent(display_, w, PropertyNotify, &ev))
    ++propertyChanges_[{w, ev.xproperty.atom}];
  return propertyChanges_[{w, XInternAtom(display_, property, False)}];
}

void XClient::Sync() const {
  XSync(display_, False);
}

long XClient::ResourcesOf(long pid) const {
  int eventBase = 0, errorBase = 0;
  if (!XResQueryExtension(display_, &eventBase, &errorBase)) return -1;
  // Client 0 stands for all clients, so the server lists every connection with its pid and the
  // loop picks out the right ones.
  XResClientIdSpec all{0, XRES_CLIENT_ID_PID_MASK};
  long count = 0;
  XResClientIdValue* ids = nullptr;
  if (XResQueryClientIds(display_, 1, &all, &count, &ids) != Success) return -1;
  long total = 0;
  for (long i = 0; i < count; ++i) {
    // A process may hold several connections, and their counts are added up. One with no
    // connection gives 0, not -1.
    if (XResGetClientPid(&ids[i]) != pid) continue;
    int types = 0;
    XResType* kinds = nullptr;
    // Nonzero on success, in the old way of Xlib (unlike XResQueryClientIds).
    if (XResQueryClientResources(display_, ids[i].spec.client, &types, &kinds) != 0) {
      for (int t = 0; t < types; ++t)
        total += kinds[t].count;
      XFree(kinds);
    }
  }
  // This list has its own way of being freed, as each entry holds an allocated value.
  XResClientIdsDestroy(count, ids);
  return total;
}

}  // namespace e2e
