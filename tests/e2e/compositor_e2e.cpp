// Where a compositor draws the windows (sway with XWayland, tests/e2e/on_sway.sh): only the
// outlines show, a window resized while nothing of it shows comes back at its new size, and the
// keys typed on the compositor's keyboard reach the game after its dialog.
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/e2e/e2e_fixture.h"

namespace e2e {
namespace {

constexpr QRgb kDesktopColour = 0xFF3A6EA5;  // on_sway.sh's background
constexpr int kDialogWidth = 263, kDialogHeight = 75;

// Pixels of the window's rectangle that show something else than the desktop although its
// outline leaves them out: the compositor drew the rectangle.
int PixelsOutsideOutline(const XClient& x, XWindow w) {
  const Rect r = x.Geometry(w);
  const Region outline = AsRegion(x.Shape(w));
  const QImage shown = x.Grab(r);
  int wrong = 0;
  for (int y = 0; y < shown.height() && r.top + y < x.ScreenRect().bottom; ++y) {
    for (int x0 = 0; x0 < shown.width(); ++x0) {
      if (!outline.Contains(x0, y) && shown.pixel(x0, y) != kDesktopColour) ++wrong;
    }
  }
  return wrong;
}

using Compositor = E2eTest;

TEST_F(Compositor, OnlyTheOutlinesShow) {
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  const int bottom = Bottom();
  const XWindow mole = *x_.FindOne("frmMain");
  EXPECT_EQ(x_.Geometry(mole),
            (Rect{kMoleLeft, bottom - kMoleHeight, kMoleLeft + kMoleWidth, bottom}));
  for (const char* form : {"frmMain", "frmTalk"}) {
    const XWindow w = *x_.FindOne(form);
    int wrong = -1;
    WaitFor([&] { return (wrong = PixelsOutsideOutline(x_, w)) == 0; }, 3000);
    EXPECT_EQ(wrong, 0) << form << ": a rectangle shows where the outline is cut away";
  }

  // In a round the same window is the digit bar, whole, and still only its outline shows.
  ASSERT_NO_FATAL_FAILURE(StartRound());
  ASSERT_TRUE(WaitFor(
      [&] {
        return x_.FindOne("frmSCO").has_value() &&
               x_.Geometry(mole) ==
                   Rect{kBarLeft, bottom - kBarHeight, kBarLeft + kBarWidth, bottom};
      },
      5000));
  EXPECT_TRUE(WaitForDrawn(mole)) << "the digit bar does not show whole";
  int wrong = -1;
  WaitFor([&] { return (wrong = PixelsOutsideOutline(x_, mole)) == 0; }, 3000);
  EXPECT_EQ(wrong, 0) << "the digit bar shows its rectangle";
  const auto rising = WaitForWindow("frmBase", 5000);
  ASSERT_NE(rising, 0u) << "no mole rises";
  ASSERT_TRUE(WaitFor([&] { return x_.Geometry(rising).top <= bottom - 10; }, 5000));
  Shot("compositor-round");
  x_.Tap(XK_Escape, 30);
}

// The plain-Xlib window of hidden_resize.cpp, on screen at `top`.
struct HiddenResize {
  pid_t pid = -1;
  FILE* out = nullptr;
  HiddenResize(const char* mode, int top) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid = fork();
    if (pid == 0) {
      dup2(fds[1], 1);
      close(fds[0]);
      execl(TASKMOLE_HIDDEN_RESIZE, TASKMOLE_HIDDEN_RESIZE, mode, std::to_string(top).c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    out = fdopen(fds[0], "r");
  }
  ~HiddenResize() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    if (out != nullptr) fclose(out);
  }
  bool Placed() {  // its last step is done
    char line[64];
    return out != nullptr && fgets(line, sizeof line, out) != nullptr &&
           std::string(line) == "placed\n";
  }
};

// How far the red window reaches along the row.
int RedWidth(const QImage& row) {
  int n = 0;
  while (n < row.width() && row.pixel(n, 0) == 0xFFFF0000u)
    ++n;
  return n;
}

TEST_F(Compositor, WindowResizedUnseenShowsItsNewSize) {
  // 30 x 29, cut to nothing below the screen, 334 x 15 there, then on screen with its outline:
  // with an empty outline meanwhile (what XWayland draws at its old width), and with one pixel
  // left (what the game does under a compositor).
  constexpr int kLeft = 100, kWidth = 334;
  constexpr int kEmptyTop = 600, kPixelTop = 650;
  HiddenResize empty("empty", kEmptyTop);
  HiddenResize pixel("pixel", kPixelTop);
  ASSERT_TRUE(empty.Placed());
  ASSERT_TRUE(pixel.Placed());
  int width = 0;
  WaitFor(
      [&] {
        return (width = RedWidth(x_.Grab(Rect{kLeft, kPixelTop + 5, 1024, kPixelTop + 6}))) ==
               kWidth;
      },
      5000);
  EXPECT_EQ(width, kWidth) << "resized with one pixel of outline";
  std::printf("resized with an empty outline, it shows %d pixels of %d\n",
              RedWidth(x_.Grab(Rect{kLeft, kEmptyTop + 5, 1024, kEmptyTop + 6})), kWidth);
  Shot("hidden-resize");
}

// Keys typed after the version dialog closes go to the game, with no click on it first.
TEST_F(Compositor, EnterAfterTheVersionDialogStartsARound) {
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  const XWindow dialog = OpenVersionDialog();
  ASSERT_NE(dialog, 0u);
  ASSERT_TRUE(WaitForDrawn(dialog));
  const Rect d = ClientArea(dialog, kDialogWidth, kDialogHeight);
  x_.Click(1, d.left + 231, d.top + 43);  // OK
  ASSERT_TRUE(WaitFor([&] { return !x_.FindOne(kVersionTitle); }, 3000));
  ASSERT_TRUE(AtPrompt());
  const XWindow mole = *x_.FindOne("frmMain");
  const int promptTop = x_.Geometry(mole).top;
  const std::size_t from = events_.Size();
  x_.Tap(XK_Return, 30);
  EXPECT_TRUE(WaitFor(
      [&] {
        for (const WindowEvent& e : events_.Since(from)) {
          if (e.window == mole && e.kind == WindowEvent::Configure && e.y != promptTop) return true;
        }
        return false;
      },
      3000))
      << "Enter after the dialog starts no round";
  // Esc in the round ends the program.
  EXPECT_EQ(EscUntilExit(Scaled(3000)), 0);
}

// However the dialog was closed: its OK button, its close box, or Enter typed in it.
enum class Closed { ByOk, ByCloseBox, ByEnter };

class CompositorDialog : public E2eTest, public ::testing::WithParamInterface<Closed> {};

TEST_P(CompositorDialog, EscAfterItEndsTheProgram) {
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  const XWindow dialog = OpenVersionDialog();
  ASSERT_NE(dialog, 0u);
  ASSERT_TRUE(WaitForDrawn(dialog));
  const Rect d = ClientArea(dialog, kDialogWidth, kDialogHeight);
  switch (GetParam()) {
    case Closed::ByOk:
      x_.Click(1, d.left + 231, d.top + 43);
      break;
    case Closed::ByCloseBox:
      x_.RequestClose(dialog);
      break;
    case Closed::ByEnter:
      x_.Tap(XK_Return, 30);
      break;
  }
  ASSERT_TRUE(WaitFor([&] { return !x_.FindOne(kVersionTitle); }, 3000));
  EXPECT_EQ(EscUntilExit(Scaled(3000)), 0) << "Esc after the dialog";
}

INSTANTIATE_TEST_SUITE_P(Compositor, CompositorDialog,
                         ::testing::Values(Closed::ByOk, Closed::ByCloseBox, Closed::ByEnter));

}  // namespace
}  // namespace e2e
