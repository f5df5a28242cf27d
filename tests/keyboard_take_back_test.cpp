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
    {"handed to nobody", kClose, {To::NoWindow, std::nullopt, std::nullopt}, true},
    {"handed to a window untouched since", kClose, {To::OtherWindow, kClose - 5000, kClose}, true},
    {"handed to a window that tells no user time", kClose, {To::OtherWindow, {}, kClose - 1}, true},
    {"a window whose user time is 0 (asked not to be focused)",
     kClose,
     {To::OtherWindow, 0u, std::nullopt},
     true},
    {"the player used the window after the close",
     kClose,
     {To::OtherWindow, kClose + 300, {}},
     false},
    {"a press anywhere after the close",
     kClose,
     {To::OtherWindow, std::nullopt, kClose + 1},
     false},
    {"a press after the close, the focus on nothing",
     kClose,
     {To::NoWindow, {}, kClose + 800},
     false},
    {"a window the server cannot see (a Wayland program's)", kClose, {To::Unseen, {}, {}}, false},
    {"user time past the wrap of the server's clock",
     kNearWrap,
     {To::OtherWindow, kNearWrap + 0x200u, std::nullopt},
     false},
    {"user time before the wrap, close after it",
     0x100u,
     {To::OtherWindow, kNearWrap, std::nullopt},
     true},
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
  EXPECT_FALSE(watch.TakeBack({To::NoWindow, {}, {}})) << "no watch before a close";
  watch.Begin(kClose);
  EXPECT_TRUE(watch.TakeBack({To::NoWindow, {}, {}}));
  EXPECT_FALSE(watch.TakeBack({To::NoWindow, {}, {}})) << "taken back twice";
}

TEST(KeyboardTakeBack, TheKeyboardOnAnotherWindowOfTheGameKeepsTheWatch) {
  KeyboardTakeBack watch;
  watch.Begin(kClose);
  EXPECT_FALSE(watch.TakeBack({To::Game, {}, {}}));
  EXPECT_TRUE(watch.Watching());
  EXPECT_TRUE(watch.TakeBack({To::OtherWindow, kClose - 1, {}}));
}

TEST(KeyboardTakeBack, APressElsewhereEndsTheWatchAtOnce) {
  KeyboardTakeBack watch;
  watch.Begin(kClose);
  watch.PressElsewhere(kClose - 10);  // queued from before the close: not the player's answer
  EXPECT_TRUE(watch.Watching());
  watch.PressElsewhere(kClose + 10);
  EXPECT_FALSE(watch.Watching());
  EXPECT_FALSE(watch.TakeBack({To::NoWindow, {}, {}}));
}

TEST(KeyboardTakeBack, InputThatReachedTheGameIsNoChoiceElsewhere) {
  // The release of the Enter that closed the box reaches the game after the close; a press
  // the game itself had is the same press the server reports, at the same time.
  KeyboardTakeBack watch;
  watch.Begin(kClose);
  watch.InputToGame(kClose + 90);
  EXPECT_TRUE(watch.TakeBack({To::OtherWindow, std::nullopt, kClose + 90}));
  watch.Begin(kClose);
  watch.InputToGame(kClose + 90);
  EXPECT_FALSE(watch.TakeBack({To::OtherWindow, std::nullopt, kClose + 91}));
}

}  // namespace
}  // namespace desktop
