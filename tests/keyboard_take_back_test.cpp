// When the game takes the keyboard back after a menu, dialog or box: only where nothing of the
// player's came in between, by the display server's times, wrapping included.
#include "desktop/keyboard_take_back.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace desktop {
namespace {

using To = KeyboardTakeBack::To;
using Left = KeyboardTakeBack::Left;

struct Case {
  const char* what;
  std::uint32_t since;
  Left left;
  bool takeBack;
};

constexpr std::uint32_t kClose = 1'000'000;
constexpr std::uint32_t kNearWrap = 0xFFFF'FF00u;

const Case kCases[] = {
    {"handed to nobody", kClose, {To::NoWindow, std::nullopt}, true},
    {"handed to a window untouched since", kClose, {To::OtherWindow, kClose - 5000}, true},
    {"handed to a window used at the close's own moment", kClose, {To::OtherWindow, kClose}, true},
    {"handed to a window that tells no user time", kClose, {To::OtherWindow, std::nullopt}, true},
    {"a window whose user time is 0 (asked not to be focused)",
     kClose,
     {To::OtherWindow, 0u},
     true},
    {"the player used the window after the close", kClose, {To::OtherWindow, kClose + 300}, false},
    {"a window the server cannot see (a Wayland program's)", kClose, {To::Unseen, {}}, false},
    {"user time past the wrap of the server's clock",
     kNearWrap,
     {To::OtherWindow, kNearWrap + 0x200u},
     false},
    {"user time before the wrap, close after it", 0x100u, {To::OtherWindow, kNearWrap}, true},
};

TEST(KeyboardTakeBack, TakesBackOnlyWhereThePlayerDidNothingSince) {
  for (const Case& c : kCases) {
    KeyboardTakeBack watch;
    watch.Begin(c.since);
    EXPECT_EQ(watch.TakeBack(c.left), c.takeBack) << c.what;
    EXPECT_FALSE(watch.Watching()) << c.what << ": one answer ends the watch";
  }
}

TEST(KeyboardTakeBack, AtMostOnceAndNeverUnwatched) {
  KeyboardTakeBack watch;
  EXPECT_FALSE(watch.TakeBack({To::NoWindow, {}})) << "no watch before a close";
  watch.Begin(kClose);
  EXPECT_TRUE(watch.TakeBack({To::NoWindow, {}}));
  EXPECT_FALSE(watch.TakeBack({To::NoWindow, {}})) << "taken back twice";
  watch.Begin(kClose);
  watch.End();  // a dialog opened meanwhile holds the keyboard itself
  EXPECT_FALSE(watch.TakeBack({To::NoWindow, {}}));
}

TEST(KeyboardTakeBack, TheKeyboardOnAnotherWindowOfTheGameKeepsTheWatch) {
  KeyboardTakeBack watch;
  watch.Begin(kClose);
  EXPECT_FALSE(watch.TakeBack({To::Game, {}}));
  EXPECT_TRUE(watch.Watching());
  EXPECT_TRUE(watch.TakeBack({To::OtherWindow, kClose - 1}));
}

TEST(KeyboardTakeBack, InputThatReachedTheGameIsNoChoiceElsewhere) {
  // The release of the Enter that closed the box reaches the game after the close: a window
  // whose program took the same key as a user action is no choice of the player's elsewhere.
  KeyboardTakeBack watch;
  watch.Begin(kClose);
  watch.InputToGame(kClose + 90);
  EXPECT_TRUE(watch.TakeBack({To::OtherWindow, kClose + 90}));
  watch.Begin(kClose);
  watch.InputToGame(kClose + 90);
  watch.InputToGame(kClose + 50);  // events come in order; an older one moves nothing back
  EXPECT_FALSE(watch.TakeBack({To::OtherWindow, kClose + 91}));
}

}  // namespace
}  // namespace desktop
