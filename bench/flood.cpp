#include "bench/flood.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "bench/observe.h"
#include "bench/proc_stats.h"
#include "tests/e2e/game_process.h"
#include "tests/e2e/x_client.h"

// Xlib's macros last, after the headers they would break.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace bench {

namespace {

// Sends taps of one key on a connection of its own, on absolute millisecond deadlines, until
// stopped; counts what it sent.
class Flood {
 public:
  Flood() : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) throw std::runtime_error("no display for the flood");
    code_ = XKeysymToKeycode(display_, XK_a);
    sender_ = std::thread([this] { Send(); });
  }
  ~Flood() {
    Stop();
    XCloseDisplay(display_);
  }
  void Stop() {
    stop_ = true;
    if (sender_.joinable()) sender_.join();
  }
  double EventsPerSecond() const {
    const double seconds = static_cast<double>(endedNs_ - startedNs_) / 1e9;
    return seconds > 0 ? static_cast<double>(sent_) / seconds : 0;
  }

 private:
  void Send() {
    constexpr int kPerMs = kFloodEventsPerSecond / 1000;
    startedNs_ = NowNs();
    auto due = std::chrono::steady_clock::now();
    bool down = false;
    while (!stop_) {
      for (int i = 0; i < kPerMs; ++i) {
        down = !down;
        XTestFakeKeyEvent(display_, code_, down ? True : False, CurrentTime);
      }
      XFlush(display_);
      sent_ += kPerMs;
      due += std::chrono::milliseconds(1);
      std::this_thread::sleep_until(due);
    }
    if (down) XTestFakeKeyEvent(display_, code_, False, CurrentTime);
    XSync(display_, False);
    endedNs_ = NowNs();
  }
  Display* display_;
  unsigned code_ = 0;
  std::thread sender_;
  std::atomic<bool> stop_{false};
  std::int64_t sent_ = 0, startedNs_ = 0, endedNs_ = 0;
};

// Enter until the round's plate shows (the prompt's wait for released keys may take one);
// when it showed.
std::int64_t StartRound(e2e::XClient& x, Observer& seen) {
  for (int presses = 0; presses < 5; ++presses) {
    const std::size_t from = seen.Mark();
    x.Tap(XK_Return, 30);
    if (const auto plate = seen.WaitFor("frmSCO", from, WindowEvent::Map, 5000)) return plate->ns;
  }
  throw std::runtime_error("no round began");
}

// When the result box shows, the round over.
std::int64_t WaitForBox(e2e::XClient& x) {
  const std::int64_t until = NowNs() + 300000 * kMs;
  while (NowNs() < until) {
    if (x.FindOne("taskmole")) return NowNs();
    SleepMs(20);
  }
  throw std::runtime_error("no result box");
}

double PeakMb(pid_t pid) {
  const std::optional<long> kb = PeakRssKb(pid);
  if (!kb) throw std::runtime_error("the game has gone");
  return static_cast<double>(*kb) / 1024.0;
}

}  // namespace

Figures MeasureFlood() {
  Figures f;
  EventLog log;
  e2e::XClient x;
  Observer seen(log, x);
  e2e::GameProcess game;
  game.WithoutTrace();
  game.Start();
  if (!seen.WaitFor("frmMain", 0, WindowEvent::Map, 60000))
    throw std::runtime_error("the mole's window never showed");
  std::optional<pid_t> pid;
  for (int i = 0; i < 500 && !pid; ++i, SleepMs(10))
    pid = FindProcessIn(game.Folder());
  if (!pid) throw std::runtime_error("the game's process was not found");
  SleepMs(1000);

  // A round left alone: no key but the Enter.
  std::int64_t began = StartRound(x, seen);
  f["flood_round_quiet_s"] = Ms(WaitForBox(x) - began) / 1000.0;
  f["flood_rss_quiet_mb"] = PeakMb(*pid);
  Say("quiet round over");
  x.Tap(XK_Return, 30);  // the box closes
  const std::int64_t until = NowNs() + 10000 * kMs;
  while (x.FindOne("taskmole") && NowNs() < until)
    SleepMs(20);

  // The same round under the flood.
  began = StartRound(x, seen);
  {
    Flood flood;
    const std::int64_t over = WaitForBox(x);
    flood.Stop();
    f["flood_round_s"] = Ms(over - began) / 1000.0;
    f["flood_events_per_s"] = flood.EventsPerSecond();
  }
  f["flood_rss_mb"] = PeakMb(*pid);
  Say("flooded round over");
  return f;
}

}  // namespace bench
