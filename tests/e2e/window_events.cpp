/*
 * Records top-level window events on a thread of its own and lets a test read them by index. The
 * constructor selects the events before it starts the reader, which from then on is the only user
 * of the X connection. The reader appends to a list that only grows, under a mutex, and wakes the
 * waiters. A test notes Size(), acts, calls WaitBeyond() and takes what is new with Since().
 */
#include "tests/e2e/window_events.h"

#include <poll.h>
#include <time.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace e2e {

std::int64_t NowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void WindowEvents::DisplayCloser::operator()(Display* d) const {
  XCloseDisplay(d);
}

WindowEvents::WindowEvents() : display_(XOpenDisplay(nullptr)) {
  if (!display_) throw std::runtime_error("no X display: set DISPLAY");
  Display* d = display_.get();
  // The game's windows are children of the root: unmanaged, or with no window manager.
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  // The server has the selection once this returns, so windows mapped after the constructor are
  // reported.
  XSync(d, False);
  reader_ = std::thread([this] { Read(); });
}

WindowEvents::~WindowEvents() {
  // The reader sees the flag within about 50 ms, its poll timeout; it must be joined before the
  // display closes.
  stop_ = true;
  reader_.join();
}

void WindowEvents::Read() {
  Display* d = display_.get();
  pollfd fd{ConnectionNumber(d), POLLIN, 0};
  while (!stop_) {
    // XPending comes first: events already in Xlib's queue leave the socket quiet, and poll alone
    // would not see them.
    if (XPending(d) == 0 && poll(&fd, 1, 50) <= 0) continue;
    while (XPending(d) > 0) {
      XEvent ev;
      XNextEvent(d, &ev);
      WindowEvent e;
      e.ns = NowNs();
      if (ev.type == MapNotify) {
        e.kind = WindowEvent::Map;
        e.window = ev.xmap.window;
      } else if (ev.type == UnmapNotify) {
        e.kind = WindowEvent::Unmap;
        e.window = ev.xunmap.window;
      } else if (ev.type == ConfigureNotify) {
        e.kind = WindowEvent::Configure;
        e.window = ev.xconfigure.window;
        e.x = ev.xconfigure.x;
        e.y = ev.xconfigure.y;
        e.width = ev.xconfigure.width;
        e.height = ev.xconfigure.height;
      } else {
        continue;
      }
      {
        std::lock_guard lock(mutex_);
        events_.push_back(e);
      }
      arrived_.notify_all();
    }
  }
}

std::vector<WindowEvent> WindowEvents::Since(std::size_t first) const {
  std::lock_guard lock(mutex_);
  if (first >= events_.size()) return {};
  return std::vector<WindowEvent>(events_.begin() + static_cast<std::ptrdiff_t>(first),
                                  events_.end());
}

bool WindowEvents::WaitBeyond(std::size_t count, int maxMs) const {
  // With a count of 3 this waits for the fourth event; one that came before the call counts at
  // once.
  std::unique_lock lock(mutex_);
  return arrived_.wait_for(lock, std::chrono::milliseconds(std::max(0, maxMs)),
                           [&] { return events_.size() > count; });
}

std::size_t WindowEvents::Size() const {
  std::lock_guard lock(mutex_);
  return events_.size();
}

}  // namespace e2e
