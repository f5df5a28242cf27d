// The fake desktop itself: set-up, the script, virtual time, keys and the delivery of clicks.
#include "desktop/fake/fake_desktop.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace desktop::fake {

namespace {
// How many event polls and waits may be counted before spins_ is reset; past it a loop waiting for
// time to pass ends in an exception instead of hanging the test.
constexpr int kSpinLimit = 1'000'000;
}

FakeDesktop::FakeDesktop() {
  screen_ = ScreenInfo{1024, 768, 15.0f, 15.0f};
  app_ = AppInfo{"/nonexistent", "taskmole", '/'};
}

FakeDesktop::~FakeDesktop() = default;

void FakeDesktop::SetScreen(int widthPx, int heightPx, float twipsPerPixel) {
  screen_ = ScreenInfo{widthPx, heightPx, twipsPerPixel, twipsPerPixel};
}

void FakeDesktop::SetStartTick(std::uint32_t tick) {
  startTick_ = tick;
}

// ---- script ----

void FakeDesktop::KeyDown(int vk, std::uint32_t atMs) {
  auto& s = keys_[vk].script;
  s.push_back(KeyEvent{atMs, true});
  // Only the part not yet applied is sorted, so `next` keeps its place even when a key is scripted
  // in the middle of a run. The stable sort leaves events of the same moment in the order they
  // were scripted.
  std::stable_sort(s.begin() + static_cast<std::ptrdiff_t>(keys_[vk].next), s.end(),
                   [](const KeyEvent& a, const KeyEvent& b) { return a.ms < b.ms; });
}

void FakeDesktop::KeyUp(int vk, std::uint32_t atMs) {
  auto& s = keys_[vk].script;
  s.push_back(KeyEvent{atMs, false});
  std::stable_sort(s.begin() + static_cast<std::ptrdiff_t>(keys_[vk].next), s.end(),
                   [](const KeyEvent& a, const KeyEvent& b) { return a.ms < b.ms; });
}

void FakeDesktop::Click(int button, int x, int y, std::uint32_t atMs) {
  mouse_.push_back(MouseEvent{atMs, button, x, y, {}});
  // The whole queue can be sorted, since delivered clicks are erased from it.
  std::stable_sort(mouse_.begin(), mouse_.end(),
                   [](const MouseEvent& a, const MouseEvent& b) { return a.ms < b.ms; });
}

void FakeDesktop::RightClickOn(const std::string& formName, std::uint32_t atMs) {
  // The point stays 0, 0 until delivery, when ProcessPendingEvents looks for one on the window as
  // it then stands.
  mouse_.push_back(MouseEvent{atMs, 2, 0, 0, formName});
  std::stable_sort(mouse_.begin(), mouse_.end(),
                   [](const MouseEvent& a, const MouseEvent& b) { return a.ms < b.ms; });
}

void FakeDesktop::At(std::uint32_t atMs, std::function<void()> fn) {
  timers_.push_back(Timer{atMs, std::move(fn)});
  std::stable_sort(timers_.begin(), timers_.end(),
                   [](const Timer& a, const Timer& b) { return a.ms < b.ms; });
}

// ---- time ----

void FakeDesktop::ApplyKeys() {
  for (auto& [vk, k] : keys_) {
    while (k.next < k.script.size() && k.script[k.next].ms <= now_) {
      const KeyEvent& e = k.script[k.next++];
      ++keyChanges_;
      // Remembers a press that is over before the next read: down at 100 and up at 140, read at
      // 150, still gives the low bit in AsyncKeyState. A second down while the key is held is no
      // new press.
      if (e.down && !k.down) k.pressedSinceRead = true;
      k.down = e.down;
    }
  }
}

void FakeDesktop::AdvanceTo(std::uint32_t ms) {
  // Runs the due timers in order, each with the clock and the keys at its own moment. A timer is
  // taken off the list before it runs, because its function may add timers through At.
  while (!timers_.empty() && timers_.front().ms <= ms) {
    Timer t = std::move(timers_.front());
    timers_.erase(timers_.begin());
    // An overdue timer runs at the present time; the clock never goes back.
    now_ = std::max(now_, t.ms);
    ApplyKeys();
    t.fn();
  }
  if (ms > now_) {
    now_ = ms;
    spins_ = 0;
  }
  ApplyKeys();
  if (now_ > limitMs_) throw ScriptExhausted("the script's time limit was reached");
}

// The earliest key change or click still to come, with an overdue one counted as now. Timers are
// left out, as they do not end a wait by themselves.
std::optional<std::uint32_t> FakeDesktop::NextEventTime() const {
  std::optional<std::uint32_t> next;
  auto consider = [&](std::uint32_t t) {
    if (!next || t < *next) next = t;
  };
  for (const auto& [vk, k] : keys_) {
    if (k.next < k.script.size()) consider(std::max(k.script[k.next].ms, now_));
  }
  if (!mouse_.empty()) consider(std::max(mouse_.front().ms, now_));
  return next;
}

void FakeDesktop::NoteSpin() {
  if (++spins_ > kSpinLimit) throw ScriptExhausted("the program spins without letting time pass");
}

// Passes time up to maxMs but stops at the first input. With a wait of 100 from 0, a timer at 30
// and a key at 60, the first turn runs the timer, the second stops at 60.
void FakeDesktop::WaitForEvents(int maxMs) {
  const std::uint32_t until = now_ + static_cast<std::uint32_t>(std::max(0, maxMs));
  NoteSpin();
  for (;;) {
    std::uint32_t target = until;
    if (auto next = NextEventTime(); next && *next < target) target = *next;
    // Input that a timer scripts meanwhile wakes the wait as well, as a real key press does.
    const bool timerFirst = !timers_.empty() && timers_.front().ms < target;
    // A key that a timer scripts for this very moment is applied inside AdvanceTo and so is no
    // longer pending; only the count shows that it came. A click stays queued and is found by
    // NextEventTime below.
    const std::uint64_t keyChanges = keyChanges_;
    AdvanceTo(timerFirst ? std::max(now_, timers_.front().ms) : target);
    if (!timerFirst || now_ >= until || keyChanges_ != keyChanges) return;
    if (auto next = NextEventTime(); next && *next <= now_) return;
  }
}

void FakeDesktop::Sleep(int ms) {
  // Input does not cut a sleep short, but keys and timers due on the way take effect; a negative
  // time counts as 0.
  AdvanceTo(now_ + static_cast<std::uint32_t>(std::max(0, ms)));
}

std::uint32_t FakeDesktop::Tick() {
  // Unsigned, so it wraps: a start of 0xFFFFFFF0 reads 0x10 after 32 ms.
  return startTick_ + now_;
}

LocalTime FakeDesktop::Now() {
  using namespace std::chrono;
  // Calendar arithmetic carries over days, months and years: 23:59:59 on 31 December plus 1000 ms
  // is midnight on 1 January.
  const sys_days day = year_month_day{year{clockBase_.year}, month{unsigned(clockBase_.month)},
                                      std::chrono::day{unsigned(clockBase_.day)}};
  const sys_seconds t = day + hours{clockBase_.hour} + minutes{clockBase_.minute} +
                        seconds{clockBase_.second} + seconds{now_ / 1000};
  const sys_days d = floor<days>(t);
  const year_month_day ymd{d};
  const hh_mm_ss<seconds> hms{t - d};
  return LocalTime{
      int(ymd.year()),          int(unsigned(ymd.month())), int(unsigned(ymd.day())),
      int(hms.hours().count()), int(hms.minutes().count()), int(hms.seconds().count())};
}

// ---- input ----

std::int16_t FakeDesktop::AsyncKeyState(int virtualKey) {
  // The hook is emptied before it is called, so it runs once even if it reads keys itself. It
  // comes before ApplyKeys, so keys it scripts for now count in this very read.
  if (keyReadHook_ && keyReads_ + 1 == keyReadHookAt_) std::exchange(keyReadHook_, nullptr)();
  ApplyKeys();
  ++keyReads_;
  KeyState& k = keys_[virtualKey];
  std::uint16_t v = 0;
  // The bits of GetAsyncKeyState: the high one for a key held now, which makes the result
  // negative, the low one for a press since the last read. Reading clears the low one.
  if (k.down) v |= 0x8000;
  if (k.pressedSinceRead) v |= 0x0001;
  k.pressedSinceRead = false;
  return static_cast<std::int16_t>(v);
}

void FakeDesktop::EndProcess() {
  throw ProgramEnded{now_, 0, {}};
}

void FakeDesktop::EndProcessFailed(std::string_view why) {
  throw ProgramEnded{now_, 1, std::string(why)};
}

// ---- events ----

void FakeDesktop::ProcessPendingEvents() {
  NoteSpin();
  ApplyKeys();
  while (!mouse_.empty() && mouse_.front().ms <= now_) {
    MouseEvent e = mouse_.front();
    // Removed before delivery, since a handler may process events again and must not meet the same
    // click.
    mouse_.erase(mouse_.begin());
    if (!e.target.empty()) {
      // The first pixel of the named window's outline that is not covered by another window.
      const FakeWindow* w = Find(e.target);
      // A click on a form that is missing or hidden by now is dropped, not kept for later.
      if (w == nullptr || !w->visible) continue;
      bool found = false;
      // Without a region the outline is the full rectangle, in the window's own coordinates from
      // 0, 0.
      const Region shape = w->region.value_or(
          Region::FromRect(Rect{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top}));
      for (const Rect& r : shape.Rects()) {
        for (int y = r.top; y < r.bottom && !found; ++y) {
          for (int x = r.left; x < r.right && !found; ++x) {
            if (HitTest(w->rect.left + x, w->rect.top + y) == w) {
              e.x = w->rect.left + x;
              e.y = w->rect.top + y;
              found = true;
            }
          }
        }
        if (found) break;
      }
      if (!found) continue;
    }
    // Whether a modal dialog or box lets it through is the runtime's to say.
    const FakeWindow* hit = HitTest(e.x, e.y);
    if (hit == nullptr || hit->spec.events == nullptr) continue;
    // Handlers get window coordinates: a press at (310, 120) on a window at (300, 100) arrives as
    // (10, 20).
    hit->spec.events->MouseDown(e.button, 0, e.x - hit->rect.left, e.y - hit->rect.top);
  }
}

}  // namespace desktop::fake
