#pragma once
// What every end-to-end test shares: a fresh copy of the game in its own folder, the X server
// it runs on, waiting, screenshots, and playing a round through XTEST like a player.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "desktop/region.h"
#include "tests/e2e/game_process.h"
#include "tests/e2e/session_shell.h"
#include "tests/e2e/window_events.h"
#include "tests/e2e/x_client.h"

namespace e2e {

using desktop::Region;

// The 1024 x 768 screen at 15 twips a pixel: where the windows must be, in the game's pixels.
// On a desktop at scale 2 (a screen of 2048 x 1536) each is twice as many device pixels.
constexpr int kMoleWidth = 30, kMoleHeight = 29;
constexpr int kMoleLeft = 497;
constexpr int kBarLeft = 345, kBarWidth = 334, kBarHeight = 15;
constexpr int kPlateLeft = 496, kPlateWidth = 32, kPlateHeight = 19, kPlateAbove = 53;
constexpr int kFirstMoleX = 353, kMoleSpacing = 35;
constexpr const char* kVersionTitle = "バージョン情報";
constexpr const char* kPrompt = "ENTERキーでスタート,ESCキーで終了です！";
// What the Linux build says on a Wayland desktop that never gives it the keyboard: each of its
// notices begins so. Where a click on the mole gives it no keyboard either (a window rule), the
// second says so.
constexpr const char* kNoKeysHead = "taskmole: the desktop has not given the game the keyboard";
constexpr const char* kNoKeysNotice =
    "taskmole: the desktop has not given the game the keyboard, so it hears no keys; click the "
    "mole to give it, or play in an X11 session\n";
constexpr const char* kRuleNotice =
    "taskmole: the desktop has not given the game the keyboard, so it hears no keys; a window "
    "rule keeps it from the game even on a click: lift the rule, or play in an X11 session\n";

Region ShapeOf(int id);  // a shape from the program's own tables
Region AsRegion(const std::vector<Rect>& rects);
int Scaled(int ms);  // E2E_TIME_SCALE stretches every bound of a wait, for slow builds
int DeviceScale();   // E2E_SCALE: device pixels a game's pixel across, 1 unless told
inline int Px(int gamePixels) {
  return gamePixels * DeviceScale();
}
std::string ShotFolder();  // E2E_SHOTS, else e2e-shots

struct Round {
  std::vector<int> positions;  // where each mole rose, in order
  int hitsSent = 0;            // moles the harness went for
  int hitsSeen = 0;            // moles that the game showed as hit
  int presses = 0;             // digit presses, pressed again included
  // Presses the server took too late to prove anything, and missed: left out of hitsSent.
  int late = 0;
};

// How the harness goes for a mole: pressing again while the mole still rises and nothing shows
// the hit, as a player does; or one press a mole, to prove that each press counts.
enum class Presses { UntilHit, Once };

// A window's place and X outline as they were at one moment.
struct Placed {
  Rect place;
  std::vector<Rect> outline;
};

class E2eTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  bool WaitFor(const std::function<bool()>& done, int maxMs);
  // Until no pixel of the window's outline shows the desktop beneath: its first paint is on
  // the screen.
  bool WaitForDrawn(XWindow w, int maxMs = 5000);
  // Until the box's body shows its text, not only its frame.
  bool WaitForBoxText(XWindow box, int maxMs = 5000);
  // Until the pixels of the area differ from `before`.
  bool WaitForChange(const Rect& area, const QImage& before, int maxMs = 3000);
  // A viewable window with this title; never the game's keyboard window under XWayland, which
  // shares its title with the result box.
  std::optional<XWindow> FindWindow(const char* title);
  XWindow WaitForWindow(const char* title, int maxMs = 10000);
  bool WaitForTrace(const std::string& line, int maxMs);
  int CountTrace(const std::string& prefix);
  // The trace lines that begin with prefix, past the first skip of them, prefix left out.
  std::string TraceAfter(const std::string& prefix, int skip);
  // Read again until the window did not move between reading its place and its outline.
  Placed PlaceAndOutline(XWindow w);
  // Starts the game and waits for the mole and its balloon, and under a session's shell for the
  // game to have the keyboard.
  void StartAtPrompt();
  bool AtPrompt();
  // Where the mole, the balloon and the work area are, against where the prompt wants them.
  std::string PromptSeen();
  // The monitor the game lives on: the primary that on_xvfb.sh --monitors names in
  // E2E_PRIMARY, else the whole screen. The places above are relative to its top-left.
  Rect Home() const;
  // The game's bottom line: the work area's, on the game's monitor.
  int Bottom() const { return std::min(x_.WorkArea().bottom, Home().bottom); }
  // Enter (or the keypad's) at the prompt, again if the prompt stays, as a player presses again
  // when nothing happens: the game waits out an Enter still held from the box before it.
  void StartRound(unsigned long enter = 0xff0d /* Return */);
  // Enter on the result box until it closes; the prompt is back.
  void CloseResultBox();
  // Plays the round that StartRound began with no hit, until the result box shows its text.
  void PlayToTheResultBox(XWindow* box);
  // Plays the round that is running; hits the first `hits` moles while they rise.
  Round PlayRound(int hits, Presses presses = Presses::UntilHit);
  void Shot(const std::string& name);
  std::string FocusName();  // where the X focus is, for messages
  void RightClickInside(XWindow w);
  // The menu: opened with a right click, walked with the arrow keys (keys the game ignores).
  void OpenMenuOn(XWindow w);
  bool TryOpenMenuOn(XWindow w);  // false when no menu showed, or it went away at once
  std::optional<XWindow> MenuWindow();
  std::vector<XWindow> MenuWindows();
  // A key in the open menu, and the menu shows that it took it.
  void PressInMenu(unsigned long keysym);
  // Taps the key until answered() holds, three times at most: XWayland drops the first press
  // after a virtual keyboard's new keymap. Whether it was answered.
  bool TapUntil(unsigned long keysym, const std::function<bool()>& answered);
  // Taps Esc until the program ends (its exit code): again, three taps at most, only while the
  // game's key state heard no press of it, which XWayland may drop when a virtual keyboard sends
  // it (passing on the release alone). An Esc whose press the game heard is not typed again.
  std::optional<int> EscUntilExit(int maxMs);
  // Taps the key until the menu and its submenus are that many windows.
  bool KeyUntilMenus(unsigned long keysym, std::size_t windows);
  // Lights an item with the arrow key and clicks it (Enter would also reach the game, which
  // reads the keyboard as a whole).
  void Choose(int downs);
  bool TryChoose(int downs);  // false when the menu went away before the item was chosen
  // The middle of the menu's rows that differ from how it looked unlit, in screen pixels; -1
  // when none does.
  int LitRow(XWindow menu, const QImage& unlit);
  XWindow OpenVersionDialog();
  // Where a dialog's client area of this size is on the screen.
  Rect ClientArea(XWindow dialog, int width, int height);

  // Under a Wayland session's shell (tests/e2e/session_shell.h), for messages and checks:
  // the game's windows in the shell's Alt-Tab list (of its process, or titled as its windows);
  bool IsGameWindow(const ShellWindow& w) const;
  std::vector<ShellWindow> GameInTabList();
  // whether a window of the game has the compositor's keyboard;
  bool GameHasKeyboard();
  std::string ShellFocusName();
  // the game's focus and key lines and where the shell has its keyboard, for messages
  std::string KeyboardSeen();
  // a left click into the Wayland app beside the game.
  void ClickIntoApp();

  XClient x_;
  WindowEvents events_;
  GameProcess game_;
  // Set by a test of a desktop that gives the game no keyboard: it may say so.
  bool keysMayNeverCome_ = false;
  std::size_t roundStart_ = 0;  // the first window event of the round StartRound began
  XWindow moleAtStart_ = 0;     // the mole's window, if it was mapped already then
};

inline void SleepMs(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace e2e
