// A plain-Xlib window that does what the game's window does when the start mole becomes the
// digit bar: shown 30 x 29, moved below the screen and cut to nothing, resized to 334 x 15
// there, moved back on screen and given its whole outline. Under XWayland a window resized
// while its bounding shape is empty keeps its old width on screen; with one pixel of shape
// left ("pixel"), as the Linux build keeps under a compositor, it shows whole.
//   taskmole_hidden_resize empty|pixel TOP
// Red inside its outline; prints "placed" once the last step is done, then keeps painting.
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kLeft = 100, kWidth = 334, kHeight = 15;

void Paint(Display* display, Window w, GC gc) {
  XFillRectangle(display, w, gc, 0, 0, kWidth, 64);
  XSync(display, False);
}

// A pass of the game between two steps, so that the compositor sees each of them.
void Step(Display* display) {
  XSync(display, False);
  usleep(50 * 1000);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s empty|pixel TOP\n", argv[0]);
    return 2;
  }
  const bool empty = std::string(argv[1]) == "empty";
  const int top = std::atoi(argv[2]);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  const int screen = DefaultScreen(display);
  XSetWindowAttributes a{};
  a.override_redirect = True;
  a.event_mask = ExposureMask;
  const Window w =
      XCreateWindow(display, RootWindow(display, screen), kLeft, top, 30, 29, 0, CopyFromParent,
                    InputOutput, CopyFromParent, CWOverrideRedirect | CWEventMask, &a);
  const GC gc = XCreateGC(display, w, 0, nullptr);
  XSetForeground(display, gc, 0xFF0000);
  XMapWindow(display, w);
  XEvent e;
  do {
    XNextEvent(display, &e);
  } while (e.type != Expose);
  Paint(display, w, gc);
  Step(display);

  XMoveWindow(display, w, kLeft, DisplayHeight(display, screen));
  XRectangle one{0, 0, 1, 1};
  XShapeCombineRectangles(display, w, ShapeBounding, 0, 0, &one, empty ? 0 : 1, ShapeSet, YXBanded);
  Step(display);
  XResizeWindow(display, w, kWidth, kHeight);
  Step(display);
  XMoveWindow(display, w, kLeft, top);
  Step(display);
  XRectangle whole{0, 0, kWidth, kHeight};
  XShapeCombineRectangles(display, w, ShapeBounding, 0, 0, &whole, 1, ShapeSet, YXBanded);
  Paint(display, w, gc);
  std::printf("placed\n");
  std::fflush(stdout);
  for (;;) {
    XNextEvent(display, &e);
    if (e.type == Expose) Paint(display, w, gc);
  }
}
