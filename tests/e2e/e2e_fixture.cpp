#include "tests/e2e/e2e_fixture.h"

#include <X11/keysym.h>

#include <QDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>

#include "shape/region_tables.h"
#include "tests/e2e/wayland_screen.h"

namespace e2e {

namespace {
// What the desktop beneath the game shows (on_xvfb.sh sets it); the game never draws it.
constexpr QRgb kDesktop = 0x3a6ea5;
// A quick player's reaction, counted in the game's own passes (a game's pixel each) so that a slow
// machine slows the player with the game: the press goes out once the mole is this far up, and
// again each time it has risen this much more with no hit shown.
constexpr int kReactionPx = 4, kAgainPx = 6;
// The most a mole moves between two of its events in the log: the game moves it a pixel a pass,
// and a window manager that frames it may merge two moves into one.
constexpr int kStepPx = 2;
// One press a mole proves that a press counts only while the mole has most of its rise ahead.
constexpr int kLatestOncePx = 10;
// A press the server took with the mole this far up or less leaves the game passes enough to
// see it: it must count.
constexpr int kLatestTakenPx = 22;
}  // namespace

Region ShapeOf(int id) {
  shape::RGN_InitPictureData();
  shape::RGN_InitTalkData();
  return Region::FromRegionData(*shape::RGN_RecordBytes(id)).value_or(Region{});
}

Region AsRegion(const std::vector<Rect>& rects) {
  return Region::FromRects(rects);
}

int Scaled(int ms) {
  const char* scale = std::getenv("E2E_TIME_SCALE");
  const double s = scale != nullptr ? std::atof(scale) : 1.0;
  return static_cast<int>(ms * (s > 0 ? s : 1.0));
}

int DeviceScale() {
  const char* scale = std::getenv("E2E_SCALE");
  const int s = scale != nullptr ? std::atoi(scale) : 1;
  return s > 0 ? s : 1;
}

void E2eTest::SetUp() {
  std::remove((ShotFolder() + "/failed-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png")
                  .c_str());
  // Under a compositor's keyboard the game starts with the keyboard map that wtype uploads.
  if (std::getenv("E2E_WAYLAND_KEYS") != nullptr) Wtype({});
  game_.CaptureErrors();
}

void E2eTest::TearDown() {
  // A game that had the keyboard and said it had none would send the player looking for a fault.
  if (!keysMayNeverCome_) {
    EXPECT_EQ(game_.Errors().find(kNoKeysHead), std::string::npos)
        << "the game said it hears no keys";
  }
  if (HasFailure())
    Shot(std::string("failed-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

bool E2eTest::WaitFor(const std::function<bool()>& done, int maxMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Scaled(maxMs));
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    SleepMs(5);
  }
  return true;
}

std::optional<XWindow> E2eTest::FindWindow(const char* title) {
  for (XWindow w : x_.FindViewable(title)) {
    // The keyboard window: one pixel that takes no presses.
    const Rect r = x_.Geometry(w);
    if (r.right - r.left == 1 && r.bottom - r.top == 1 && x_.Shape(w, true).empty()) continue;
    return w;
  }
  return std::nullopt;
}

XWindow E2eTest::WaitForWindow(const char* title, int maxMs) {
  XWindow found = 0;
  WaitFor(
      [&] {
        auto w = FindWindow(title);
        if (!w) return false;
        // KWin maps a frame of 1 x 1 at the corner first, and places it once it has the window.
        const Rect frame = x_.Geometry(x_.TopLevel(*w)), inner = x_.Geometry(*w);
        if (frame.right - frame.left < inner.right - inner.left) return false;
        found = *w;
        return true;
      },
      maxMs);
  return found;
}

bool E2eTest::WaitForTrace(const std::string& line, int maxMs) {
  return WaitFor(
      [&] {
        for (const auto& l : game_.Trace())
          if (l == line) return true;
        return false;
      },
      maxMs);
}

std::string E2eTest::TraceAfter(const std::string& prefix, int skip) {
  std::string found;
  for (const auto& l : game_.Trace()) {
    if (l.rfind(prefix, 0) != 0 || skip-- > 0) continue;
    found += (found.empty() ? "" : " ") + l.substr(prefix.size());
  }
  return found;
}

Placed E2eTest::PlaceAndOutline(XWindow w) {
  Placed now;
  Rect again;
  do {
    now.place = x_.Geometry(w);
    now.outline = x_.Shape(w);
    again = x_.Geometry(w);
  } while (now.place != again);
  return now;
}

int E2eTest::CountTrace(const std::string& prefix) {
  int n = 0;
  for (const auto& l : game_.Trace())
    if (l.rfind(prefix, 0) == 0) ++n;
  return n;
}

Rect E2eTest::Home() const {
  int l = 0, t = 0, r = 0, b = 0;
  const char* primary = std::getenv("E2E_PRIMARY");
  if (primary != nullptr && std::sscanf(primary, "%d,%d,%d,%d", &l, &t, &r, &b) == 4)
    return Rect{l, t, r, b};
  return x_.ScreenRect();
}

bool E2eTest::AtPrompt() {
  auto mole = x_.FindOne("frmMain");
  auto balloon = x_.FindOne("frmTalk");
  if (!mole || !balloon) return false;
  const Rect r = x_.Geometry(*mole);
  // The primary's place is in device pixels: added after the scale.
  const int left = Home().left + Px(kMoleLeft);
  return r == Rect{left, Bottom() - Px(kMoleHeight), left + Px(kMoleWidth), Bottom()};
}

std::string E2eTest::PromptSeen() {
  const auto text = [](const Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
           std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
  };
  const auto mole = x_.FindOne("frmMain");
  const int left = Home().left + Px(kMoleLeft);
  return std::string("mole ") + (mole ? "at " + text(x_.Geometry(*mole)) : "not viewable") +
         " (wanted at " +
         text(Rect{left, Bottom() - Px(kMoleHeight), left + Px(kMoleWidth), Bottom()}) +
         "), balloon " + (x_.FindOne("frmTalk") ? "viewable" : "not viewable") + ", work area " +
         text(x_.WorkArea()) + "; the game's screen: " + TraceAfter("screen\t", 0) +
         (game_.Running() ? "" : "; the game has ended");
}

void E2eTest::StartAtPrompt() {
  game_.Start();
  ASSERT_TRUE(WaitFor([&] { return AtPrompt(); }, 15000)) << "no start prompt: " << PromptSeen();
  ASSERT_TRUE(WaitForDrawn(*x_.FindOne("frmMain"))) << "the mole is not drawn";
  ASSERT_TRUE(WaitForDrawn(*x_.FindOne("frmTalk"))) << "the balloon is not drawn";
  // Where the run sets a density, the game says the scale it took from it ("144 dpi, 1").
  if (const char* scale = std::getenv("E2E_SCALE_SEEN")) {
    ASSERT_TRUE(WaitForTrace(std::string("scale\t") + scale, 1000))
        << "the game took another scale: " << TraceAfter("scale\t", 0);
  }
  // Under a session's shell the game asks for the keyboard as it starts, and has it once the
  // compositor answers: a key typed before went to the app that had it.
  if (ShellFocus()) {
    ASSERT_TRUE(WaitFor([&] { return GameHasKeyboard(); }, 10000))
        << "the game never took the keyboard: " << ShellFocusName();
    // XWayland makes its keyboard once the compositor's seat has one (a remote desktop's comes
    // with its first key): a key sent before it went to no X client.
    ASSERT_TRUE(WaitFor([&] { return x_.HasKeyboard("xwayland-keyboard"); }, 10000))
        << "XWayland has no keyboard of the compositor's";
  }
}

bool E2eTest::WaitForDrawn(XWindow w, int maxMs) {
  return WaitFor(
      [&] {
        const Rect r = x_.Geometry(w);
        const Rect screen = x_.ScreenRect();
        const QImage shown = x_.Grab(r);
        for (const Rect& s : x_.Shape(w)) {
          for (int y = std::max(s.top, 0); y < s.bottom && r.top + y < screen.bottom; ++y) {
            for (int x = std::max(s.left, 0); x < s.right && r.left + x < screen.right; ++x) {
              if (y < shown.height() && x < shown.width() &&
                  (shown.pixel(x, y) & 0xFFFFFF) == kDesktop)
                return false;
            }
          }
        }
        return !r.Empty();
      },
      maxMs);
}

bool E2eTest::WaitForBoxText(XWindow box, int maxMs) {
  // Text and the button's edge are dark; the frame's caption is in the upper part, so a box
  // whose body is still blank shows nothing dark below it.
  return WaitForDrawn(box, maxMs) &&
         WaitFor(
             [&] {
               const Rect r = x_.Geometry(box);
               const QImage shown = x_.Grab(r);
               int dark = 0;
               for (int y = shown.height() / 3; y < shown.height(); ++y) {
                 for (int x = 0; x < shown.width(); ++x)
                   dark += qGray(shown.pixel(x, y)) < 80;
               }
               return dark > 20;
             },
             maxMs);
}

bool E2eTest::WaitForChange(const Rect& area, const QImage& before, int maxMs) {
  return WaitFor([&] { return x_.Grab(area) != before; }, maxMs);
}

void E2eTest::StartRound(unsigned long enter) {
  // The windows whose events the log holds: their frames where a window manager manages them.
  const XWindow mole = x_.TopLevel(*x_.FindOne("frmMain"));
  auto balloon = x_.FindOne("frmTalk");
  if (balloon) balloon = x_.TopLevel(*balloon);
  const int promptTop = x_.Geometry(mole).top;
  const std::size_t from = events_.Size();
  const auto begun = [&] {
    for (const WindowEvent& e : events_.Since(from)) {
      if (e.window == mole && e.kind == WindowEvent::Configure && e.y != promptTop) return true;
      if (balloon && e.window == *balloon && e.kind == WindowEvent::Unmap) return true;
    }
    return false;
  };
  // A mole window left from an earlier round may still be mapped (below the line): no map
  // event will say so.
  auto mole0 = x_.FindOne("frmBase");
  if (mole0) mole0 = x_.TopLevel(*mole0);
  // Under a session's shell the game's trace has every raw key press XWayland passed on: an
  // Enter it heard and began no round for is the game's fault, never typed again.
  const bool keysTraced = ShellFocus().has_value();
  for (int presses = 0; presses < 5; ++presses) {
    const int heard = CountTrace("key\t+");
    x_.Tap(enter, 30);
    if (WaitFor(begun, 1000) ||
        (keysTraced && CountTrace("key\t+") > heard && WaitFor(begun, Scaled(4000)))) {
      roundStart_ = from;
      moleAtStart_ = mole0.value_or(0);
      return;
    }
    if (keysTraced && CountTrace("key\t+") > heard) break;
    std::printf(
        "retry: Enter began no round within 1 s%s; pressed again\n",
        keysTraced ? (" and the game heard no press (" + KeyboardSeen() + ")").c_str() : "");
  }
  FAIL() << "Enter started no round (" << KeyboardSeen() << ")";
}

void E2eTest::PlayToTheResultBox(XWindow* box) {
  const Round round = PlayRound(0);
  ASSERT_EQ(round.positions.size(), 25u);
  ASSERT_TRUE(WaitForTrace("box\ttaskmole\tモグラに笑われますぞ！", 3000));
  *box = WaitForWindow("taskmole", 3000);
  ASSERT_NE(*box, 0u);
  ASSERT_TRUE(WaitForBoxText(*box));
}

void E2eTest::CloseResultBox() {
  XWindow box = 0;
  ASSERT_TRUE(WaitFor(
      [&] {
        const auto w = FindWindow("taskmole");
        if (w) box = *w;
        return w.has_value();
      },
      5000))
      << "no result box";
  ASSERT_TRUE(WaitForBoxText(box)) << "the result box is not drawn";
  bool closed = false;
  for (int presses = 0; presses < 5 && !closed; ++presses) {
    if (presses > 0) std::printf("retry: Enter did not close the result box within 1 s\n");
    x_.Tap(0xff0d /* Return */, 30);
    closed = WaitFor([&] { return !x_.Viewable(box) || AtPrompt(); }, 1000);
  }
  ASSERT_TRUE(closed) << "Enter does not close the result box";
  ASSERT_TRUE(WaitFor([&] { return AtPrompt(); }, 5000)) << "the prompt does not come back";
}

std::string E2eTest::FocusName() {
  const XWindow focus = x_.Focus();
  if (focus <= 1) return focus == 0 ? "focus None" : "focus PointerRoot";
  if (focus == x_.Root()) return "focus on the root";
  const std::string title = x_.Title(focus);
  return "focus on " + (title.empty() ? std::to_string(focus) : title) +
         (x_.Viewable(focus) ? "" : ", unmapped");
}

Round E2eTest::PlayRound(int hits, Presses presses) {
  Round round;
  const int bottom = Bottom();
  const int full = bottom - Px(kMoleHeight);
  const int step = Px(kStepPx);  // the most a mole moves between two events, in device pixels
  const int boxes = CountTrace("box\t");
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Scaled(180000));
  std::map<XWindow, bool> isMole;  // by title, once the window has one
  std::size_t next = roundStart_;
  int top = bottom, left = -1;  // the mole's last place; top at the bottom line while unseen
  bool mapped = moleAtStart_ != 0;
  if (mapped) isMole.emplace(moleAtStart_, true);
  XWindow moleWindow = moleAtStart_;
  WindowEvent place;  // the mole window's last configure, mapped or not
  place.y = bottom;
  struct Target {
    bool going = false, hit = false;
    bool late = false;  // its one press was taken too late to prove anything: it may hit or not
    int pressedAt = 0;  // how far up the mole was at the last press; 0 before the first
    unsigned long key = 0;
    int holdMs = 0;
    std::string log;      // the presses: where the mole was, where the X focus was
    int keysBefore = 0;   // the game's key lines in the trace when the mole came up
    bool turned = false;  // seen at its full height or lower than before: it sinks now
  } mole;
  // What the last mole leaves in the count once it has gone.
  const auto settle = [&] {
    // A press taken late that missed is not held against the game; one that hit counts.
    if (mole.late && !mole.hit) {
      --round.hitsSent;
      ++round.late;
    }
    // A mole gone for but never pressed (the harness saw it too seldom while it rose) was not
    // gone for after all.
    if (mole.going && mole.pressedAt == 0) --round.hitsSent;
  };
  while (CountTrace("box\t") == boxes && std::chrono::steady_clock::now() < until) {
    events_.WaitBeyond(next, 20);
    for (const WindowEvent& e : events_.Since(next)) {
      ++next;
      auto known = isMole.find(e.window);
      if (known == isMole.end()) {
        const std::string title = x_.ClientTitle(e.window);
        if (title.empty()) continue;
        known = isMole.emplace(e.window, title == "frmBase").first;
      }
      if (!known->second) continue;
      moleWindow = e.window;
      // Only a mapped window shows a mole; Wine unmaps one that is off the screen.
      if (e.kind == WindowEvent::Unmap) {
        mapped = false;
        top = bottom;
        continue;
      }
      if (e.kind == WindowEvent::Configure) place = e;
      if (e.kind == WindowEvent::Map) mapped = true;
      if (!mapped) continue;
      const WindowEvent& now = place;
      const bool comesUp = now.y < bottom && (top >= bottom || now.x != left);
      // A mole comes up from the bottom line: one first seen whole is a window manager's
      // placing of a new window inside the work area, which the game moves back at once.
      if (comesUp && now.y <= full) continue;
      if (comesUp) {
        // A new mole has come up: its place says which key hits it.
        const int x = now.x - Home().left - Px(kFirstMoleX);
        const int pos = x / Px(kMoleSpacing);
        round.positions.push_back(x >= 0 && x % Px(kMoleSpacing) == 0 ? pos : -1);
        if (mole.going && !mole.hit) {
          std::printf("mole %zu at %d: no hit after %s; keys the game took meanwhile: %s\n",
                      round.positions.size() - 1, round.positions[round.positions.size() - 2],
                      mole.log.empty() ? "no press" : mole.log.c_str(),
                      TraceAfter("key\t", mole.keysBefore).c_str());
        }
        settle();
        mole = Target{};
        mole.keysBefore = CountTrace("key\t");
        if (round.hitsSent < hits) {
          // Top row and keypad by turns, held 30 ms or tapped for 5 ms (less than a pass).
          mole.going = true;
          mole.key = (round.hitsSent % 2 == 0 ? XK_0 : XK_KP_0) + static_cast<unsigned long>(pos);
          mole.holdMs = round.hitsSent % 4 < 2 ? 30 : 5;
          ++round.hitsSent;
        }
      } else if (!mole.hit && top < bottom &&
                 (top - now.y > step || (top == full && now.y - top > step))) {
        // Hit: up to its full height at once, and from there at once below the line a second
        // later, where a mole that was missed moves a pixel a pass.
        mole.hit = true;
        ++round.hitsSeen;
      } else if (top < bottom && (now.y <= full || now.y > top)) {
        // A sinking mole passes the heights it rose through: no press counts any more.
        mole.turned = true;
      }
      top = now.y;
      left = now.x;
    }
    const int risen = bottom - top;
    const bool rising = top > full && !mole.hit && !mole.turned;
    if (presses == Presses::Once && mole.going && mole.pressedAt == 0 &&
        risen > Px(kLatestOncePx)) {
      // Seen too late to prove anything with one press (the test was busy looking at the
      // screen meanwhile): go for the next mole instead.
      mole.going = false;
      --round.hitsSent;
    }
    if (mole.going && rising && risen >= Px(kReactionPx) &&
        (mole.pressedAt == 0 ||
         (presses == Presses::UntilHit && risen >= mole.pressedAt + Px(kAgainPx)))) {
      // The log of moves may lag the screen on a loaded machine: pressed only while the screen
      // agrees with it.
      const int risenNow = moleWindow != 0 ? bottom - x_.Geometry(moleWindow).top : risen;
      if (risenNow < risen || risenNow > risen + step) continue;
      if (mole.pressedAt != 0) {
        std::printf("retry: mole %zu at %d: no hit shown after %s; pressed again\n",
                    round.positions.size(), round.positions.back(), mole.log.c_str());
      }
      mole.log += (mole.log.empty() ? "a press at " : ", a press at ") + std::to_string(risen) +
                  " px up (" + FocusName() + ")";
      mole.pressedAt = risen;
      // Where the mole is once the server has taken the press: from then on the game has it
      // at its next poll, whatever the load, while the harness may have been held up before.
      x_.KeyDown(mole.key);
      x_.Sync();
      // A session's compositor has taken the key when its input answers; XWayland, whose key
      // state the game reads, has it once the key is down in the server's map, which under
      // load may be many passes later.
      if (HasSessionInput()) WaitFor([&] { return x_.KeyIsDown(mole.key); }, 500);
      const int risenThen = moleWindow != 0 ? bottom - x_.Geometry(moleWindow).top : risen;
      SleepMs(mole.holdMs);
      x_.KeyUp(mole.key);
      ++round.presses;
      mole.log += ", taken at " + std::to_string(risenThen) + " px";
      if (risenThen < risenNow || risenThen > Px(kLatestTakenPx)) {
        // Taken by the server too late to prove anything: the mole was about to turn, or had
        // turned while the harness was held up.
        std::printf("mole %zu at %d: %s, too late to count\n", round.positions.size(),
                    round.positions.back(), mole.log.c_str());
        mole.late = true;
      }
    }
  }
  settle();
  return round;
}

std::string ShotFolder() {
  const char* dir = std::getenv("E2E_SHOTS");
  return dir != nullptr && *dir != '\0' ? dir : "e2e-shots";
}

void E2eTest::Shot(const std::string& name) {
  QDir().mkpath(QString::fromStdString(ShotFolder()));
  x_.Save(x_.Grab(x_.ScreenRect()), ShotFolder() + "/" + name + ".png");
}

void E2eTest::RightClickInside(XWindow w) {
  const Rect r = x_.Geometry(w);
  const std::vector<Rect> shape = x_.Shape(w);
  ASSERT_FALSE(shape.empty());
  // The middle of the largest piece of the outline: surely not an eye hole.
  Rect best = shape.front();
  for (const Rect& s : shape) {
    if ((s.right - s.left) * (s.bottom - s.top) >
        (best.right - best.left) * (best.bottom - best.top))
      best = s;
  }
  x_.Click(3, r.left + (best.left + best.right) / 2, r.top + (best.top + best.bottom) / 2);
}

void E2eTest::OpenMenuOn(XWindow w) {
  // Under Wine with a window manager on a loaded machine, a right click at the prompt has been
  // seen to bring no menu, about once in twenty runs; a player clicks again.
  bool asked = false;
  for (int clicks = 0; clicks < 2 && !asked; ++clicks) {
    const int before = CountTrace("menu\t");
    RightClickInside(w);
    asked = WaitFor([&] { return CountTrace("menu\t") > before; }, 3000);
    if (!asked)
      std::printf("retry: no menu came of a right click (%s); clicked again\n",
                  FocusName().c_str());
  }
  ASSERT_TRUE(asked) << "no menu";
  // A window manager that hands the focus on late after a dialog has gone takes it from the
  // program while the next menu is open, and Qt closes its menus then: a player clicks again.
  for (int again = 0; again < 2 && !WaitFor([&] { return MenuWindow().has_value(); }, 3000);
       ++again) {
    std::printf("retry: the menu closed before it showed (%s); right-clicked again\n",
                FocusName().c_str());
    const int opened = CountTrace("menu\t");
    RightClickInside(w);
    ASSERT_TRUE(WaitFor([&] { return CountTrace("menu\t") > opened; }, 3000)) << "no menu";
  }
  ASSERT_TRUE(WaitFor([&] { return MenuWindow().has_value(); }, 3000)) << "no menu window";
  ASSERT_TRUE(WaitForDrawn(*MenuWindow())) << "the menu is not drawn";
}

bool E2eTest::TryOpenMenuOn(XWindow w) {
  const int before = CountTrace("menu\t");
  RightClickInside(w);
  if (!WaitFor([&] { return CountTrace("menu\t") > before; }, 3000)) return false;
  if (!WaitFor([&] { return MenuWindow().has_value(); }, 3000)) return false;
  const auto menu = MenuWindow();
  return menu && WaitForDrawn(*menu);
}

// The program's unmanaged windows that are none of its forms: the menu and its submenu. (Mutter
// keeps an unmanaged window of its own over the whole screen, beneath all others.)
std::vector<XWindow> E2eTest::MenuWindows() {
  // A desktop's own unmanaged windows (KWin's, the panel's shadows) are none of the game's;
  // under Wine, or a launcher, the windows may name another process.
  const bool native = std::getenv("TASKMOLE_LAUNCHER") == nullptr;
  std::vector<XWindow> found;
  for (XWindow w : x_.Children(x_.Root())) {
    const Rect r = x_.Geometry(w);
    if (x_.Viewable(w) && x_.OverrideRedirect(w) && x_.Title(w).rfind("frm", 0) != 0 &&
        r.right - r.left > 20 && r.bottom - r.top > 20 && r != x_.ScreenRect() &&
        (!native || x_.OfProcess(w, game_.Pid())))
      found.push_back(w);
  }
  return found;
}

std::optional<XWindow> E2eTest::MenuWindow() {
  const auto all = MenuWindows();
  if (all.empty()) return std::nullopt;
  return all.front();
}

void E2eTest::PressInMenu(unsigned long keysym) {
  const auto menu = MenuWindow();
  ASSERT_TRUE(menu.has_value()) << "no menu window";
  const Rect m = x_.Geometry(*menu);
  const QImage before = x_.Grab(m);
  ASSERT_TRUE(TapUntil(keysym, [&] { return x_.Grab(m) != before; }))
      << "the menu does not answer the key (" << FocusName()
      << (ShellFocus() ? "; " + ShellFocusName() : "")
      << "; keys the game took: " << TraceAfter("key\t", 0) << ")";
}

bool E2eTest::TapUntil(unsigned long keysym, const std::function<bool()>& answered) {
  for (int taps = 0; taps < 3; ++taps) {
    if (taps > 0) std::printf("retry: no answer to key 0x%lx; typed again\n", keysym);
    x_.Tap(keysym, 20);
    if (WaitFor(answered, 1500)) return true;
  }
  return false;
}

std::optional<int> E2eTest::EscUntilExit(int maxMs) {
  for (int taps = 0;; ++taps) {
    // Presses only: a release whose press XWayland never passed on is no key of the game's.
    const int presses = CountTrace("key\t+");
    const std::string before = KeyboardSeen();
    x_.Tap(XK_Escape, 30);
    const std::optional<int> code = game_.WaitForExit(maxMs);
    if (code || taps == 2 || CountTrace("key\t+") > presses) return code;
    std::printf("retry: the game heard no press of an Esc; typed again (before: %s; after: %s)\n",
                before.c_str(), KeyboardSeen().c_str());
  }
}

bool E2eTest::KeyUntilMenus(unsigned long keysym, std::size_t windows) {
  return TapUntil(keysym, [&] { return MenuWindows().size() == windows; });
}

void E2eTest::Choose(int downs) {
  ASSERT_TRUE(TryChoose(downs)) << "the menu went away, or no item lit up";
}

bool E2eTest::TryChoose(int downs) {
  const auto menu = MenuWindow();
  if (!menu) return false;
  const Rect m = x_.Geometry(*menu);
  // The menu opens at the pointer: a late motion event there would light an item of its own.
  const int side = m.left >= 30 ? m.left - 30 : m.right + 30;
  x_.MoveTo(side, (m.top + m.bottom) / 2);
  QImage unlit = x_.Grab(m);
  if (WaitFor([&] { return x_.Grab(m) != unlit; }, 300)) unlit = x_.Grab(m);
  // Each Down must light a row below the last one; a key lost or a repaint of another kind then
  // shows as a row that did not move, and is typed again.
  int row = -1;
  for (int i = 0; i < downs; ++i) {
    const int last = row;
    const bool answered = TapUntil(XK_Down, [&] {
      if (!x_.Viewable(*menu)) return true;
      row = LitRow(*menu, unlit);
      return row > last;
    });
    if (!answered || !x_.Viewable(*menu)) return false;
  }
  // A menu that closes by itself just before the click lets the click fall on the game.
  const int chosen = CountTrace("chose\t");
  x_.Click(1, m.left + (m.right - m.left) / 2, row);
  return WaitFor([&] { return CountTrace("chose\t") > chosen; }, 3000);
}

int E2eTest::LitRow(XWindow menu, const QImage& unlit) {
  const Rect m = x_.Geometry(menu);
  const QImage lit = x_.Grab(m);
  int top = -1, bottom = -1;
  for (int y = 0; y < lit.height(); ++y) {
    bool changed = false;
    for (int x = 0; x < lit.width() && !changed; ++x)
      changed = lit.pixel(x, y) != unlit.pixel(x, y);
    if (changed && top < 0) top = y;
    if (changed) bottom = y;
  }
  return top < 0 ? -1 : m.top + (top + bottom) / 2;
}

Rect E2eTest::ClientArea(XWindow dialog, int width, int height) {
  const Rect r = x_.Geometry(dialog);
  const int border = (r.right - r.left - width) / 2;
  if (border <= 0) return r;  // the window manager's frame, if any, lies outside the window
  // Unmanaged, Wine draws the frame inside the dialog's own X window: equal borders left, right
  // and below, the caption above.
  return Rect{r.left + border, r.bottom - border - height, r.right - border, r.bottom - border};
}

bool E2eTest::IsGameWindow(const ShellWindow& w) const {
  return (w.pid != 0 && w.pid == game_.Pid()) || w.title == "taskmole" ||
         w.title == kVersionTitle || w.title.rfind("frm", 0) == 0;
}

std::vector<ShellWindow> E2eTest::GameInTabList() {
  const auto all = ShellTabList();
  if (!all) throw std::runtime_error("the session gives no tab list (E2E_SHELL_TABLIST)");
  std::vector<ShellWindow> game;
  for (const ShellWindow& w : *all)
    if (IsGameWindow(w)) game.push_back(w);
  return game;
}

bool E2eTest::GameHasKeyboard() {
  const auto focus = ShellFocus();
  if (!focus) throw std::runtime_error("the session gives no focus (E2E_SHELL_FOCUS)");
  return focus->pid != 0 && IsGameWindow(*focus);
}

std::string E2eTest::KeyboardSeen() {
  std::vector<std::string> lines;
  for (const auto& l : game_.Trace())
    if (l.rfind("focus\t", 0) == 0 || l.rfind("key\t", 0) == 0) lines.push_back(l.substr(0, 40));
  std::string focus;
  for (std::size_t i = lines.size() > 16 ? lines.size() - 16 : 0; i < lines.size(); ++i)
    focus += " " + lines[i];  // the last ones: the keys of a round are many
  for (auto& c : focus)
    if (c == '\t') c = ':';
  std::string app;
  for (char c : AppInput().value_or(""))
    app += c == 27 ? std::string("<esc>") : std::string(1, c);
  return "the game's trace:" + focus + "; the shell: " + ShellKeyboard() + "; foot got: " + app;
}

std::string E2eTest::ShellFocusName() {
  const auto focus = ShellFocus();
  if (!focus) return "no focus known";
  return focus->pid == 0 ? "keyboard on nothing"
                         : "keyboard on " + std::to_string(focus->pid) + " " + focus->title;
}

void E2eTest::ClickIntoApp() {
  const auto point = AppPoint();
  if (!point) throw std::runtime_error("the session names no app to click (E2E_APP_POINT)");
  x_.Click(1, point->first, point->second);
}

XWindow E2eTest::OpenVersionDialog() {
  // A menu that loses the focus closes: under Cinnamon on a loaded machine muffin has been seen
  // to hand the focus late to a window it had just mapped, while the menu was open (once in ten
  // runs). A player opens it again.
  bool chosen = false;
  for (int opens = 0; opens < 3 && !chosen; ++opens) {
    if (opens > 0)
      std::printf("retry: the menu went away before its item was chosen: opened again\n");
    chosen = TryOpenMenuOn(*x_.FindOne("frmMain")) && TryChoose(2);
  }
  EXPECT_TRUE(chosen) << "no menu stayed open long enough to choose the version dialog";
  return chosen ? WaitForWindow(kVersionTitle, 5000) : 0;
}

}  // namespace e2e
