#include "desktop/x11/qt_work_area.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <algorithm>

// After Qt's headers: Xlib's macros (Status, None) clash with names in them.
// clang-format off
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <xcb/xcb.h>
// clang-format on

namespace desktop::x11 {

namespace {

Rect ToRect(const QRect& r) {
  return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// A window's CARDINAL list, or nothing.
std::vector<long> Cardinals(Display* display, Window w, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<long> values;
  if (XGetWindowProperty(display, w, property, 0, 1024, False, XA_CARDINAL, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr && format == 32) {
    const long* v = reinterpret_cast<const long*>(data);
    values.assign(v, v + count);
  }
  if (data != nullptr) XFree(data);
  return values;
}

std::vector<Window> Windows(Display* display, Window root) {
  std::vector<Window> found;
  Window rootOut = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, root, &rootOut, &parent, &children, &count) != 0 && children != nullptr) {
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes a{};
      if (XGetWindowAttributes(display, children[i], &a) != 0 && a.map_state == IsViewable)
        found.push_back(children[i]);
    }
    XFree(children);
  }
  // A reparenting window manager keeps the client, which holds the strut, inside its frame.
  const Atom clientList = XInternAtom(display, "_NET_CLIENT_LIST", False);
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, root, clientList, 0, 4096, False, XA_WINDOW, &type, &format, &n,
                         &after, &data) == Success &&
      data != nullptr && format == 32) {
    const long* v = reinterpret_cast<const long*>(data);
    for (unsigned long i = 0; i < n; ++i)
      found.push_back(static_cast<Window>(v[i]));
  }
  if (data != nullptr) XFree(data);
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

}  // namespace

std::vector<Strut> ReadStruts(Display* display) {
  const Window root = DefaultRootWindow(display);
  const int screen = DefaultScreen(display);
  const Atom partial = XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False);
  const Atom plain = XInternAtom(display, "_NET_WM_STRUT", False);
  std::vector<Strut> struts;
  for (Window w : Windows(display, root)) {
    const auto v = Cardinals(display, w, partial);
    if (v.size() >= 12) {
      auto at = [&](std::size_t i) { return static_cast<int>(v[i]); };
      struts.push_back(Strut{at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8), at(9),
                             at(10), at(11)});
      continue;
    }
    const auto s = Cardinals(display, w, plain);
    if (s.size() >= 4) {
      struts.push_back(FullStrut(static_cast<int>(s[0]), static_cast<int>(s[1]),
                                 static_cast<int>(s[2]), static_cast<int>(s[3]),
                                 DisplayWidth(display, screen), DisplayHeight(display, screen)));
    }
  }
  return struts;
}

namespace {

// With more than one RandR monitor, the primary's place (the first monitor's without one).
std::optional<Rect> ReadPrimaryOfMonitors(Display* display) {
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
  if (monitors == nullptr) return std::nullopt;
  std::optional<Rect> primary;
  if (count > 1) {
    // Without a primary, the first monitor serves, as it does for Qt.
    const XRRMonitorInfo* chosen = &monitors[0];
    for (int i = 0; i < count; ++i) {
      if (monitors[i].primary) chosen = &monitors[i];
    }
    primary = Rect{chosen->x, chosen->y, chosen->x + chosen->width, chosen->y + chosen->height};
  }
  XRRFreeMonitors(monitors);
  return primary;
}

}  // namespace

std::optional<PrimaryMonitor> ReadPrimaryMonitor(Display* display) {
  QScreen* primary = QGuiApplication::primaryScreen();
  if (primary == nullptr) return std::nullopt;
  PrimaryMonitor m;
  // Asked of the server: Qt 6.4 keeps a monitor that changed in place (set anew before Qt
  // looked) at its old geometry in QScreen, and says nothing.
  if (const auto place = ReadPrimaryOfMonitors(display)) {
    m.place = *place;
    const int screen = DefaultScreen(display);
    m.usable = MonitorWorkArea(m.place, DisplayWidth(display, screen),
                               DisplayHeight(display, screen), ReadStruts(display));
  } else {
    // One monitor: the window manager's work area is its own, and Qt has cut it to the screen.
    m.place = ToRect(primary->geometry());
    m.usable = ToRect(primary->availableGeometry());
  }
  return m;
}

ScreenWatch::ScreenWatch(Display* display, std::function<void()> changed)
    : display_(display),
      root_(DefaultRootWindow(display)),
      workArea_(XInternAtom(display, "_NET_WORKAREA", False)),
      changed_(std::move(changed)) {
  int error = 0;
  if (!XRRQueryExtension(display, &randrEvent_, &error)) randrEvent_ = -1;
  QCoreApplication::instance()->installNativeEventFilter(this);
  auto* app = qGuiApp;
  QObject::connect(app, &QGuiApplication::primaryScreenChanged, &context_, [this] { Changed(); });
  QObject::connect(app, &QGuiApplication::screenAdded, &context_, [this](QScreen* s) {
    Follow(s);
    Changed();
  });
  QObject::connect(app, &QGuiApplication::screenRemoved, &context_, [this] { Changed(); });
  for (QScreen* s : QGuiApplication::screens())
    Follow(s);
}

ScreenWatch::~ScreenWatch() {
  if (QCoreApplication::instance() != nullptr)
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

void ScreenWatch::Follow(QScreen* screen) {
  QObject::connect(screen, &QScreen::geometryChanged, &context_, [this] { Changed(); });
  QObject::connect(screen, &QScreen::availableGeometryChanged, &context_, [this] { Changed(); });
}

bool ScreenWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  const int type = event->response_type & 0x7F;
  // Qt reads the monitors again on these, but a monitor that changed in place reaches no signal
  // of its screens. A RandR 1.5 monitor set anew tells only the root's ConfigureNotify.
  if (randrEvent_ >= 0 &&
      (type == randrEvent_ + RRScreenChangeNotify || type == randrEvent_ + RRNotify)) {
    Changed();
    return false;
  }
  if (type == XCB_CONFIGURE_NOTIFY) {
    if (static_cast<const xcb_configure_notify_event_t*>(message)->window == root_) Changed();
    return false;
  }
  if (type != XCB_PROPERTY_NOTIFY) return false;
  const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
  // The window manager announces the work area anew whenever a panel's strut changes.
  if (notify->window == root_ && notify->atom == workArea_) Changed();
  return false;
}

void ScreenWatch::Changed() {
  // Not from inside Qt's event handling: the X replies the new area needs wait for the next turn.
  if (queued_) return;
  queued_ = true;
  QTimer::singleShot(0, &context_, [this] {
    queued_ = false;
    changed_();
  });
}

}  // namespace desktop::x11
