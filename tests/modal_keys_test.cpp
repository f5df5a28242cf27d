// Presses a menu, dialog or box took stay with it; presses made before it opened, and keys held
// through it, stay the game's.
#include "runtime/modal_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "desktop/fake/fake_desktop.h"

namespace runtime {
namespace {

using desktop::kVkA;
using desktop::kVkDigit0;
using desktop::kVkEscape;
using desktop::kVkNumpad0;
using desktop::kVkReturn;
using desktop::SetPlatform;
using desktop::fake::FakeDesktop;

// The menu or box is open from 100 to 200 virtual ms.
constexpr std::uint32_t kOpenMs = 100, kCloseMs = 200;

struct KeyChange {
  std::uint32_t ms;
  bool down;
};
struct Read {
  std::uint32_t ms;
  bool pressed;  // reads as pressed: either bit
};
// The inner times are both set or both left out; when set, a second scope opens and closes within
// the outer one.
struct Case {
  std::string name;
  std::vector<KeyChange> changes;
  std::vector<Read> reads;  // after the close, in order
  std::optional<std::uint32_t> innerOpenMs = std::nullopt, innerCloseMs = std::nullopt;
};

class ModalKeysTest : public ::testing::Test {
 protected:
  // The fake is a local of the test body and no longer exists here, so the pointer to it must not
  // stay behind for the next test.
  void TearDown() override {
    ResetModalKeys();
    SetPlatform(nullptr);
  }
};

TEST_F(ModalKeysTest, APressBelongsToWhatWasOpenWhenItWasMade) {
  // A read can use up what it reports: a key tapped at 50 to 60 reads as pressed at 210 and no
  // longer at 220, so the order of the reads matters.
  const Case cases[] = {
      {"tapped inside", {{120, true}, {140, false}}, {{210, false}, {300, false}}},
      {"pressed inside, held past the close, pressed again after",
       {{150, true}, {400, false}, {420, true}, {425, false}},
       {{210, false}, {300, false}, {410, false}, {430, true}, {440, false}}},
      {"held from before to after",
       {{50, true}, {400, false}},
       {{210, true}, {300, true}, {410, false}}},
      {"tapped before, not read until after",
       {{50, true}, {60, false}},
       {{210, true}, {220, false}}},
      {"pressed before, released inside", {{50, true}, {150, false}}, {{210, true}, {220, false}}},
      {"pressed inside a box opened inside the menu",
       {{150, true}, {400, false}},
       {{210, false}, {410, false}, {420, false}},
       130,
       170},
      {"tapped in the menu before a box opened inside it",
       {{110, true}, {115, false}},
       {{210, false}},
       130,
       170},
  };
  for (const Case& c : cases) {
    // Each key gets a new fake, whose clock starts again, and a reset, so no press taken in one
    // run carries over to the next.
    for (const int vk : {kVkEscape, kVkReturn, kVkDigit0 + 7, kVkNumpad0}) {
      FakeDesktop fake;
      SetPlatform(&fake);
      ResetModalKeys();
      for (const KeyChange& k : c.changes) {
        if (k.down) {
          fake.KeyDown(vk, k.ms);
        } else {
          fake.KeyUp(vk, k.ms);
        }
      }
      // Runs the clock up to the opening, so that changes before 100 ms happen outside the scope.
      fake.Sleep(static_cast<int>(kOpenMs));
      {
        // Opening and closing are the scope's construction and destruction. With an inner scope of
        // 130 to 170, the inner one ends first and the outer one goes on until 200.
        ModalKeyScope outer;
        if (c.innerOpenMs) {
          fake.Sleep(static_cast<int>(*c.innerOpenMs - fake.Ms()));
          ModalKeyScope inner;
          fake.Sleep(static_cast<int>(*c.innerCloseMs - fake.Ms()));
        }
        fake.Sleep(static_cast<int>(kCloseMs - fake.Ms()));
      }
      for (const Read& r : c.reads) {
        // Case times are absolute and Sleep takes a duration, so each read sleeps only for the
        // difference.
        fake.Sleep(static_cast<int>(r.ms - fake.Ms()));
        EXPECT_EQ(PolledKeyState(vk) != 0, r.pressed) << c.name << ", key " << vk << " at " << r.ms;
      }
    }
  }
}

TEST_F(ModalKeysTest, OtherKeysAndTheReadsOfAPollPassStraightThrough) {
  FakeDesktop fake;
  SetPlatform(&fake);
  // Pressed while the scope is open and never released, so the poll afterwards must still see it.
  fake.KeyDown(kVkA, 150);
  fake.Sleep(100);
  {
    ModalKeyScope menu;
    fake.Sleep(100);
  }
  EXPECT_NE(PolledKeyState(kVkA), 0) << "a key the game does not poll is not taken";
  // Counts only the reads made by the one poll that follows.
  const int before = fake.KeyReads();
  PolledKeyState(kVkEscape);
  EXPECT_EQ(fake.KeyReads() - before, 1) << "one read of the system for each poll";
}

}  // namespace
}  // namespace runtime
