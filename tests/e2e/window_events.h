#pragma once
// Every map, unmap and move of a top-level window, as the X server reports them, stamped with
// the monotonic clock on receipt. A connection and a reading thread of its own, so that nothing
// is missed however slowly the test looks, and the stamps do not wait for what the test does.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using Display = struct _XDisplay;

namespace e2e {

using XWindow = unsigned long;

std::int64_t NowNs();  // CLOCK_MONOTONIC

struct WindowEvent {
  enum Kind { Map, Unmap, Configure } kind = Configure;
  XWindow window = 0;
  int x = 0, y = 0, width = 0, height = 0;
  std::int64_t ns = 0;
};

class WindowEvents {
 public:
  WindowEvents();  // the display in DISPLAY; throws when there is none
  ~WindowEvents();
  WindowEvents(const WindowEvents&) = delete;
  WindowEvents& operator=(const WindowEvents&) = delete;

  // The events received so far, from the index given on.
  std::vector<WindowEvent> Since(std::size_t first) const;
  std::size_t Size() const;
  // Waits until more than `count` events have come, at most maxMs; whether they have.
  bool WaitBeyond(std::size_t count, int maxMs) const;

 private:
  struct DisplayCloser {
    void operator()(Display* d) const;
  };
  void Read();

  std::unique_ptr<Display, DisplayCloser> display_;
  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::vector<WindowEvent> events_;
  std::atomic<bool> stop_{false};
  std::thread reader_;
};

}  // namespace e2e
