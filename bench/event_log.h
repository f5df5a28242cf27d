#pragma once
// Every map, unmap and move of a top-level window, as the X server reports them, stamped with
// the monotonic clock on receipt. A connection and a reading thread of its own, so that the
// stamps do not wait for whatever the rest of the benchmark is doing.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using Display = struct _XDisplay;

namespace bench {

using XWindow = unsigned long;

std::int64_t NowNs();  // CLOCK_MONOTONIC

struct WindowEvent {
  enum Kind { Map, Unmap, Configure } kind = Configure;
  XWindow window = 0;
  int x = 0, y = 0, width = 0, height = 0;
  std::int64_t ns = 0;
};

class EventLog {
 public:
  EventLog();  // the display in DISPLAY; throws when there is none
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  // The events received so far, from the index given on.
  std::vector<WindowEvent> Since(std::size_t first) const;
  std::size_t Size() const;

 private:
  struct DisplayCloser {
    void operator()(Display* d) const;
  };
  void Read();

  std::unique_ptr<Display, DisplayCloser> display_;
  mutable std::mutex mutex_;
  std::vector<WindowEvent> events_;
  std::atomic<bool> stop_{false};
  std::thread reader_;
};

}  // namespace bench
