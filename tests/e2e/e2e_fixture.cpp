#include "tests/e2e/e2e_fixture.h"

#include <X11/keysym.h>

#include <QDir>
#include <cstdio>
#include <cstdlib>

#include "shape/region_tables.h"

namespace e2e {

namespace {
constexpr int kReactionMs = 120;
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

void E2eTest::SetUp() {
  std::remove((ShotFolder() + "/failed-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png")
                  .c_str());
}

void E2eTest::TearDown() {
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

XWindow E2eTest::WaitForWindow(const char* title, int maxMs) {
  XWindow found = 0;
  WaitFor(
      [&] {
        auto w = x_.FindOne(title);
        if (w) found = *w;
        return w.has_value();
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

int E2eTest::CountTrace(const std::string& prefix) {
  int n = 0;
  for (const auto& l : game_.Trace())
    if (l.rfind(prefix, 0) == 0) ++n;
  return n;
}

bool E2eTest::AtPrompt() {
  auto mole = x_.FindOne("frmMain");
  auto balloon = x_.FindOne("frmTalk");
  if (!mole || !balloon) return false;
  const Rect r = x_.Geometry(*mole);
  return r == Rect{kMoleLeft, Bottom() - kMoleHeight, kMoleLeft + kMoleWidth, Bottom()};
}

void E2eTest::StartAtPrompt() {
  game_.Start();
  ASSERT_TRUE(WaitFor([&] { return AtPrompt(); }, 15000)) << "no start prompt";
  SleepMs(200);  // let the first paint reach the screen
}

Round E2eTest::PlayRound(int hits) {
  Round round;
  const int bottom = Bottom();
  int lastTop = bottom, lastLeft = -1;
  const int boxes = CountTrace("box\t");
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Scaled(120000));
  std::optional<XWindow> mole;
  while (CountTrace("box\t") == boxes && std::chrono::steady_clock::now() < until) {
    // The mole's window is found once: a walk of the whole tree in every look would be slow.
    if (!mole || !x_.Viewable(*mole)) mole = x_.FindOne("frmBase");
    if (!mole) {
      lastTop = bottom;  // out of sight (Wine unmaps a window with nothing left to show)
      SleepMs(2);
      continue;
    }
    const Rect r = x_.Geometry(*mole);
    if (r.Empty()) continue;
    // A new mole comes up from the bottom line, or at once in another place.
    if (r.top < bottom && (lastTop >= bottom || r.left != lastLeft)) {
      // A new mole has come up: its place says which key hits it.
      const int pos = (r.left - kFirstMoleX) / kMoleSpacing;
      round.positions.push_back((r.left - kFirstMoleX) % kMoleSpacing == 0 ? pos : -1);
      if (round.hitsSent < hits) {
        // Top row and keypad by turns, held 30 ms or tapped for 5 ms (less than a pass).
        const unsigned long first = round.hitsSent % 2 == 0 ? XK_0 : XK_KP_0;
        // A quick player's reaction, not the harness's: the window that has just come into
        // view takes the keyboard meanwhile (under Wine, the X focus follows a moment later).
        // The mole rises for 580 ms.
        SleepMs(kReactionMs);
        x_.Tap(first + static_cast<unsigned long>(pos), round.hitsSent % 4 < 2 ? 30 : 5);
        ++round.hitsSent;
      }
    }
    lastTop = r.top;
    lastLeft = r.left;
    SleepMs(2);
  }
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
  const int before = CountTrace("menu\t");
  RightClickInside(w);
  ASSERT_TRUE(WaitFor([&] { return CountTrace("menu\t") > before; }, 3000)) << "no menu";
  SleepMs(300);
}

// An unmanaged window of the program's that is none of its forms.
std::optional<XWindow> E2eTest::MenuWindow() {
  for (XWindow w : x_.Children(x_.Root())) {
    const Rect r = x_.Geometry(w);
    if (x_.Viewable(w) && x_.OverrideRedirect(w) && x_.Title(w).rfind("frm", 0) != 0 &&
        r.right - r.left > 20 && r.bottom - r.top > 20)
      return w;
  }
  return std::nullopt;
}

void E2eTest::Choose(int downs) {
  const auto menu = MenuWindow();
  ASSERT_TRUE(menu.has_value()) << "no menu window";
  const Rect m = x_.Geometry(*menu);
  const QImage unlit = x_.Grab(m);
  for (int i = 0; i < downs; ++i) {
    x_.Tap(XK_Down, 20);
    SleepMs(80);
  }
  const QImage lit = x_.Grab(m);
  int top = -1, bottom = -1;
  for (int y = 0; y < lit.height(); ++y) {
    bool changed = false;
    for (int x = 0; x < lit.width() && !changed; ++x)
      changed = lit.pixel(x, y) != unlit.pixel(x, y);
    if (changed && top < 0) top = y;
    if (changed) bottom = y;
  }
  ASSERT_GE(top, 0) << "no item lit up";
  x_.Click(1, m.left + (m.right - m.left) / 2, m.top + (top + bottom) / 2);
}

Rect E2eTest::ClientArea(XWindow dialog, int width, int height) {
  const Rect r = x_.Geometry(dialog);
  const int border = (r.right - r.left - width) / 2;
  if (border <= 0) return r;  // the window manager's frame, if any, lies outside the window
  // Unmanaged, Wine draws the frame inside the dialog's own X window: equal borders left, right
  // and below, the caption above.
  return Rect{r.left + border, r.bottom - border - height, r.right - border, r.bottom - border};
}

XWindow E2eTest::OpenVersionDialog() {
  OpenMenuOn(*x_.FindOne("frmMain"));
  if (HasFatalFailure()) return 0;
  Choose(2);
  return WaitForWindow(kVersionTitle, 5000);
}

}  // namespace e2e
