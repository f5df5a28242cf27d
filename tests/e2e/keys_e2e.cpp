// Keys that mean what the player meant: a key pressed in the menu or the version dialog is
// theirs, and the Linux build finds its keys by keysym in the keyboard mapping of the moment.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "desktop/platform.h"
#include "desktop/x11/qt_key_state.h"
#include "tests/e2e/e2e_fixture.h"

// Xlib's macros last, after the headers they would break.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace e2e {
namespace {

using ModalKeys = E2eTest;

TEST_F(ModalKeys, EscAndEnterInTheMenuOrTheVersionDialogNeitherEndNorStart) {
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  const XWindow mole = *x_.FindOne("frmMain");
  const int promptTop = x_.Geometry(mole).top;
  const std::size_t from = events_.Size();

  ASSERT_NO_FATAL_FAILURE(OpenMenuOn(mole));
  x_.Tap(XK_Escape, 30);
  ASSERT_TRUE(WaitFor([&] { return !MenuWindow(); }, 3000)) << "Esc does not close the menu";

  // Esc in the dialog does nothing; Enter then presses OK. Had Esc closed the dialog, the
  // Enter would start a round at the prompt.
  const XWindow dialog = OpenVersionDialog();
  ASSERT_NE(dialog, 0u) << "no dialog: the Esc that closed the menu may have ended the program";
  ASSERT_TRUE(WaitForDrawn(dialog));
  Shot("modal-keys-dialog");
  x_.Tap(XK_Escape, 30);
  x_.Tap(XK_Return, 30);
  ASSERT_TRUE(WaitFor([&] { return !x_.FindOne(kVersionTitle); }, 3000))
      << "Enter does not close the version dialog";

  // The game reads the keys before it takes the next click in: once the menu of that click has
  // opened, it has polled them since the dialog closed.
  ASSERT_NO_FATAL_FAILURE(OpenMenuOn(mole));
  x_.Tap(XK_Escape, 30);
  ASSERT_TRUE(WaitFor([&] { return !MenuWindow(); }, 3000)) << "Esc does not close the menu";
  ASSERT_TRUE(game_.Running()) << "an Esc pressed in the menu or the dialog ended the program";
  for (const WindowEvent& e : events_.Since(from)) {
    EXPECT_FALSE(e.window == mole && e.kind == WindowEvent::Configure && e.y != promptTop)
        << "the Enter pressed in the dialog started a round";
  }
  EXPECT_TRUE(AtPrompt());
  Shot("modal-keys-prompt");

  // The prompt reads Esc before Enter: a round that starts shows that no Esc was left over.
  ASSERT_NO_FATAL_FAILURE(StartRound());
  EXPECT_TRUE(WaitFor([&] { return x_.FindOne("frmSCO").has_value(); }, 5000))
      << "the program ended instead";
}

bool Shell(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

// The keymap of the moment with Esc and Return swapped and the top row's digits in reverse
// order, uploaded through XKB as a virtual keyboard or a remote-desktop tool uploads its own.
bool UploadPermutedKeymap() {
  std::string sed =
      "sed -E -e 's/key +<ESC> *\\{[^}]*\\};/key <ESC> { [ Return ] };/'"
      " -e 's/key +<RTRN> *\\{[^}]*\\};/key <RTRN> { [ Escape ] };/'";
  for (int i = 1; i <= 10; ++i) {
    char rule[96];
    std::snprintf(rule, sizeof rule,
                  " -e 's/key +<AE%02d> *\\{[^}]*\\};/key <AE%02d> { [ %d ] };/'", i, i,
                  (11 - i) % 10);
    sed += rule;
  }
  return Shell("xkbcomp -xkb \"$DISPLAY\" - 2>/dev/null | " + sed +
               " | xkbcomp - \"$DISPLAY\" 2>/dev/null") &&
         KeycodeNow(XK_Return) == 9 && KeycodeNow(XK_Escape) == 36 && KeycodeNow(XK_0) == 10;
}

class Keymap : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    ASSERT_TRUE(Shell("setxkbmap us")) << "setxkbmap (x11-xkb-utils) is missing";
  }
  void TearDown() override {
    E2eTest::TearDown();
    Shell("setxkbmap us");
  }
};

// One key read as a poll of its own reads it: whatever has come in on the connection first.
std::int16_t ReadNow(desktop::x11::KeyState& keys, int virtualKey) {
  keys.BeginPoll();
  return keys.ReadInPoll(virtualKey);
}

struct MappingCase {
  const char* name;
  std::string change;  // a shell command that changes the mapping; "" none
  int keycode;         // pressed after the change
  int down;            // the virtual key that must read down
  int notDown;         // one that must not
};

TEST_F(Keymap, TheKeyStateFindsKeysByKeysymInTheMappingOfTheMoment) {
  using namespace desktop;
  const std::string upload = "permuted";
  const MappingCase cases[] = {
      {"us Return", "", 36, kVkReturn, kVkEscape},
      {"us keypad 1", "", 87, kVkNumpad0 + 1, kVkDigit0 + 1},
      {"uploaded: Return where Esc was", upload, 9, kVkReturn, kVkEscape},
      {"uploaded: Esc where Return was", upload, 36, kVkEscape, kVkReturn},
      {"uploaded: 0 where 1 was", upload, 10, kVkDigit0, kVkDigit0 + 1},
      {"fr: the shifted 3 counts unshifted", "setxkbmap fr", 12, kVkDigit0 + 3, kVkDigit0 + 2},
      {"xmodmap: a second key carries 5", "xmodmap -e 'keycode 10 = 5 percent'", 10, kVkDigit0 + 5,
       kVkDigit0 + 1},
      {"xmodmap: the first key still carries 5", "xmodmap -e 'keycode 10 = 5 percent'", 14,
       kVkDigit0 + 5, kVkDigit0 + 6},
  };
  Display* xtest = XOpenDisplay(nullptr);
  ASSERT_NE(xtest, nullptr);
  for (const MappingCase& c : cases) {
    ASSERT_TRUE(Shell("setxkbmap us"));
    x11::KeyState keys;  // started before the mapping changes
    ASSERT_TRUE(keys.Connected());
    ASSERT_EQ(ReadNow(keys, c.down) & 0x8000, 0) << c.name;
    if (c.change == upload) {
      ASSERT_TRUE(UploadPermutedKeymap()) << c.name;
    } else if (!c.change.empty()) {
      ASSERT_TRUE(Shell(c.change)) << c.name;
    }
    XTestFakeKeyEvent(xtest, static_cast<unsigned>(c.keycode), True, CurrentTime);
    XFlush(xtest);
    // Down once the mapping's notice and the key map have both come in.
    EXPECT_TRUE(WaitFor([&] { return (ReadNow(keys, c.down) & 0x8000) != 0; }, 3000)) << c.name;
    EXPECT_EQ(ReadNow(keys, c.notDown) & 0x8000, 0) << c.name;
    XTestFakeKeyEvent(xtest, static_cast<unsigned>(c.keycode), False, CurrentTime);
    XFlush(xtest);
    EXPECT_TRUE(WaitFor([&] { return (ReadNow(keys, c.down) & 0x8000) == 0; }, 3000)) << c.name;
  }
  XCloseDisplay(xtest);
}

// Started with Enter still down (the Enter that started the program from a terminal): its
// release is no press.
TEST_F(Keymap, AKeyHeldFromBeforeTheKeyStateStartedIsNoPressWhenReleased) {
  using namespace desktop;
  Display* xtest = XOpenDisplay(nullptr);
  ASSERT_NE(xtest, nullptr);
  XTestFakeKeyEvent(xtest, 36, True, CurrentTime);
  XSync(xtest, False);
  x11::KeyState keys;
  EXPECT_NE(ReadNow(keys, kVkReturn) & 0x8000, 0);
  XTestFakeKeyEvent(xtest, 36, False, CurrentTime);
  XSync(xtest, False);
  bool pressed = false;
  EXPECT_TRUE(WaitFor(
      [&] {
        const std::int16_t state = ReadNow(keys, kVkReturn);
        pressed = pressed || (state & 0x0001) != 0;
        return (state & 0x8000) == 0;
      },
      3000));
  EXPECT_FALSE(pressed) << "the release of a key held from before counted as a press";
  XCloseDisplay(xtest);
}

// The reads of one poll after its first look at nothing new on the connection: a key tapped
// meanwhile is the next poll's, counted there once, and a key held reads down in every poll.
TEST_F(Keymap, AKeyTappedDuringAPollCountsAtTheNextOnce) {
  using namespace desktop;
  struct Case {
    const char* name;
    int keycode;
    int vk;
    bool held;  // released only after the polls
  };
  const Case cases[] = {
      {"Return tapped", 36, kVkReturn, false},
      {"3 tapped", 12, kVkDigit0 + 3, false},
      {"Esc held", 9, kVkEscape, true},
  };
  Display* xtest = XOpenDisplay(nullptr);
  ASSERT_NE(xtest, nullptr);
  for (const Case& c : cases) {
    x11::KeyState keys;
    ASSERT_TRUE(keys.Connected());
    keys.BeginPoll();
    ASSERT_EQ(keys.ReadInPoll(c.vk), 0) << c.name;
    XTestFakeKeyEvent(xtest, static_cast<unsigned>(c.keycode), True, CurrentTime);
    if (!c.held) XTestFakeKeyEvent(xtest, static_cast<unsigned>(c.keycode), False, CurrentTime);
    XSync(xtest, False);
    // The poll's later reads, with the key's events on their way in.
    for (int i = 0; i < 40; ++i)
      keys.ReadInPoll(kVkDigit0 + i % 10);
    bool counted = false;
    EXPECT_TRUE(WaitFor(
        [&] {
          keys.BeginPoll();
          const std::int16_t state = keys.ReadInPoll(c.vk);
          counted = (state & 0x0001) != 0;
          return c.held ? (state & 0x8000) != 0 : counted;
        },
        3000))
        << c.name << ": lost";
    EXPECT_TRUE(counted) << c.name << ": its press lost";
    keys.BeginPoll();
    const std::int16_t after = keys.ReadInPoll(c.vk);
    EXPECT_EQ(after & 0x0001, 0) << c.name << ": counted twice";
    EXPECT_EQ((after & 0x8000) != 0, c.held) << c.name;
    if (c.held) {
      XTestFakeKeyEvent(xtest, static_cast<unsigned>(c.keycode), False, CurrentTime);
      XSync(xtest, False);
      EXPECT_TRUE(WaitFor(
          [&] {
            keys.BeginPoll();
            return (keys.ReadInPoll(c.vk) & 0x8000) == 0;
          },
          3000))
          << c.name << ": still down after its release";
    }
  }
  XCloseDisplay(xtest);
}

TEST_F(Keymap, RoundsAfterKeymapsUploadedWhileTheGameRuns) {
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  ASSERT_TRUE(UploadPermutedKeymap());
  // Enter is now on the key that was Esc when the game started.
  ASSERT_NO_FATAL_FAILURE(StartRound());
  ASSERT_TRUE(WaitFor([&] { return x_.FindOne("frmSCO").has_value(); }, 5000))
      << "Enter ended the game";
  const Round permuted = PlayRound(5);
  EXPECT_EQ(permuted.hitsSeen, 5) << "digits found on their old keys";
  ASSERT_NO_FATAL_FAILURE(CloseResultBox());

  // French: the top row's digits are the shifted level of their keys; the harness presses
  // the key alone, as a French player does.
  ASSERT_TRUE(Shell("setxkbmap fr"));
  ASSERT_EQ(KeycodeNow(XK_quotedbl), 12) << "no French keymap";
  ASSERT_NO_FATAL_FAILURE(StartRound());
  ASSERT_TRUE(WaitFor([&] { return x_.FindOne("frmSCO").has_value(); }, 5000));
  const Round french = PlayRound(5);
  EXPECT_EQ(french.hitsSeen, 5) << "shifted digits not counted";
  const auto box = FindWindow("taskmole");
  if (box && WaitForBoxText(*box)) Shot("keymap-fr-result");
  ASSERT_NO_FATAL_FAILURE(CloseResultBox());
  x_.Tap(XK_Escape, 30);
  EXPECT_EQ(game_.WaitForExit(Scaled(3000)), 0);
}

}  // namespace
}  // namespace e2e
