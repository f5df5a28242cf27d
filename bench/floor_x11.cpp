// The Linux floor: the least X program that does what the game's rising mole does, to measure
// the game against. A 30 x 29 override-redirect window waits, risen and focused, for Return
// (the prompt); then it drops below the bottom line and rises and falls one pixel a pass, its
// outline (bounding and input shape) cut at the line, every 20 ms on absolute deadlines.
// Xlib and XShape only: one connection, no threads, one flush a pass.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>
#include <poll.h>
#include <time.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "bench/floor_outline.h"

namespace {

using bench::floor::Box;
namespace fl = bench::floor;

constexpr std::int64_t kNsPerMs = 1000000;

std::int64_t NowNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

struct Floor {
  Display* d;
  Window w;
  Pixmap picture;
  GC gc;
};

void SetOutline(const Floor& f, int rows) {
  Box cut[fl::kOutlineBoxes];
  const int n = fl::CutOutline(rows, cut);
  XRectangle rects[fl::kOutlineBoxes];
  for (int i = 0; i < n; ++i) {
    rects[i] = XRectangle{static_cast<short>(cut[i].left), static_cast<short>(cut[i].top),
                          static_cast<unsigned short>(cut[i].right - cut[i].left),
                          static_cast<unsigned short>(cut[i].bottom - cut[i].top)};
  }
  for (int kind : {ShapeBounding, ShapeInput})
    XShapeCombineRectangles(f.d, f.w, kind, 0, 0, rects, n, ShapeSet, YXBanded);
}

// Paints what an expose uncovered; true on Return.
bool Handle(const Floor& f, const XEvent& e) {
  if (e.type == Expose) {
    XCopyArea(f.d, f.picture, f.w, f.gc, e.xexpose.x, e.xexpose.y,
              static_cast<unsigned>(e.xexpose.width), static_cast<unsigned>(e.xexpose.height),
              e.xexpose.x, e.xexpose.y);
  } else if (e.type == MapNotify) {
    XSetInputFocus(f.d, f.w, RevertToParent, CurrentTime);
  } else if (e.type == KeyPress) {
    return XLookupKeysym(const_cast<XKeyEvent*>(&e.xkey), 0) == XK_Return;
  }
  return false;
}

// Handles events until the deadline (or, with none, until Return); whether Return came.
bool WaitUntil(const Floor& f, std::int64_t deadline) {
  pollfd fd{ConnectionNumber(f.d), POLLIN, 0};
  for (;;) {
    while (XPending(f.d) > 0) {
      XEvent e;
      XNextEvent(f.d, &e);
      if (Handle(f, e)) return true;
    }
    timespec left{};
    timespec* timeout = nullptr;
    if (deadline >= 0) {
      const std::int64_t ns = deadline - NowNs();
      if (ns <= 0) return false;
      left = timespec{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
      timeout = &left;
    }
    if (ppoll(&fd, 1, timeout, nullptr) < 0 && errno != EINTR) return false;
  }
}

}  // namespace

int main() {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) {
    std::fprintf(stderr, "floor: no X display\n");
    return 1;
  }
  const int screen = DefaultScreen(d);
  const int bottom = DisplayHeight(d, screen);
  XSetWindowAttributes a{};
  a.override_redirect = True;
  a.background_pixmap = None;
  a.event_mask = ExposureMask | KeyPressMask | StructureNotifyMask;
  Floor f{d, 0, 0, nullptr};
  f.w = XCreateWindow(d, RootWindow(d, screen), fl::kLeft, bottom - fl::kHeight, fl::kWidth,
                      fl::kHeight, 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWOverrideRedirect | CWBackPixmap | CWEventMask, &a);
  XStoreName(d, f.w, "floor");
  f.picture = XCreatePixmap(d, f.w, fl::kWidth, fl::kHeight,
                            static_cast<unsigned>(DefaultDepth(d, screen)));
  f.gc = XCreateGC(d, f.picture, 0, nullptr);
  XSetForeground(d, f.gc, 0x8b5a2b);
  XFillRectangle(d, f.picture, f.gc, 0, 0, fl::kWidth, fl::kHeight);
  SetOutline(f, fl::kHeight);
  XMapWindow(d, f.w);
  XFlush(d);

  // The prompt: nothing to do but wait.
  while (!WaitUntil(f, -1)) {
  }

  fl::Rise rise(bottom);
  SetOutline(f, rise.RowsAfterMove());
  XMoveWindow(d, f.w, fl::kLeft, rise.Top());
  XFlush(d);
  std::int64_t deadline = NowNs();
  for (;;) {
    deadline += fl::kPassMs * kNsPerMs;
    rise.Step();
    if (const int rows = rise.RowsBeforeMove(); rows >= 0) SetOutline(f, rows);
    XMoveWindow(d, f.w, fl::kLeft, rise.Top());
    if (const int rows = rise.RowsAfterMove(); rows >= 0) SetOutline(f, rows);
    XFlush(d);
    WaitUntil(f, deadline);
    // Held up for more than a pass (the machine, not the program): on from now, no rush.
    if (NowNs() - deadline > fl::kPassMs * kNsPerMs) deadline = NowNs();
  }
}
