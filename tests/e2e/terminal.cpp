/*
 * Puts a plain white window on the X screen over its own display connection and can ask the window
 * manager to activate it. The constructor sets the properties a window manager reads before it
 * maps the window, so they are in place when it first appears. The destructor gives up the window,
 * then the connection.
 */
#include "tests/e2e/terminal.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

namespace e2e {

Terminal::Terminal(const Rect& at) : display_(XOpenDisplay(nullptr)) {
  if (display_ == nullptr) return;
  const int screen = DefaultScreen(display_);
  window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), at.left, at.top,
                                static_cast<unsigned>(at.right - at.left),
                                static_cast<unsigned>(at.bottom - at.top), 0, 0,
                                WhitePixel(display_, screen));
  XStoreName(display_, window_, kTerminal);
  XSizeHints size{};
  // Marks the place and size as the user's choice, which window managers tend to keep instead of
  // placing the window themselves.
  size.flags = USPosition | USSize;
  size.x = at.left;
  size.y = at.top;
  XSetWMNormalHints(display_, window_, &size);
  XWMHints hints{};
  hints.flags = InputHint;
  hints.input = True;
  XSetWMHints(display_, window_, &hints);
  // Desktops tell a window's program by its pid.
  const long pid = getpid();
  // Xlib takes format 32 data as an array of long, even where long has 64 bits, hence the long
  // pid.
  XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
  char host[256] = {};
  // The last byte stays zero, so a cut-off name is still terminated.
  gethostname(host, sizeof host - 1);
  XTextProperty machine{};
  char* name = host;
  if (XStringListToTextProperty(&name, 1, &machine) != 0) {
    XSetWMClientMachine(display_, window_, &machine);
    XFree(machine.value);
  }
  XMapWindow(display_, window_);
  XSync(display_, False);
}

Terminal::~Terminal() {
  if (display_ == nullptr) return;
  XDestroyWindow(display_, window_);
  XCloseDisplay(display_);
}

void Terminal::Activate() const {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window_;
  e.xclient.message_type = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = 2;  // from a pager
  e.xclient.data.l[1] = CurrentTime;
  // Sent to the root window with these masks, the message reaches the window manager, which
  // decides whether to follow it.
  XSendEvent(display_, DefaultRootWindow(display_), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XSync(display_, False);
}

}  // namespace e2e
