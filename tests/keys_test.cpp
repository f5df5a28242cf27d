// Polling Enter, Esc and the twenty digit keys through the asynchronous key state.
#include <gtest/gtest.h>

#include <vector>

#include "desktop/fake/fake_desktop.h"
#include "game/keys.h"

namespace {

using desktop::fake::FakeDesktop;
using game::kVkDigit0;
using game::kVkNumpad0;

class KeysTest : public ::testing::Test {
 protected:
  void SetUp() override { desktop::SetPlatform(&fake_); }
  void TearDown() override { desktop::SetPlatform(nullptr); }
  void Hold(const std::vector<int>& keys) {
    for (int vk : keys)
      fake_.KeyDown(vk, 0);
    fake_.Sleep(1);
  }
  FakeDesktop fake_;
};

struct DigitCase {
  std::vector<int> held;
  int expected;
};

TEST_F(KeysTest, TheLastDigitInReadOrderDecides) {
  const DigitCase cases[] = {
      {{}, -1},
      {{kVkDigit0 + 3, kVkNumpad0 + 5}, 5},
      {{kVkDigit0 + 7, kVkNumpad0 + 2}, 2},  // any keypad digit beats the top row
      {{kVkDigit0 + 2, kVkDigit0 + 8}, 8},
      {{kVkDigit0 + 0}, 0},
      {{kVkDigit0 + 0, kVkDigit0 + 1}, 1},
      {{kVkNumpad0 + 9}, 9},
  };
  for (const DigitCase& c : cases) {
    FakeDesktop fresh;
    desktop::SetPlatform(&fresh);
    for (int vk : c.held)
      fresh.KeyDown(vk, 0);
    fresh.Sleep(1);
    EXPECT_EQ(game::ReadNumberKey(), c.expected) << c.held.size() << " keys";
  }
}

TEST_F(KeysTest, AHeldKeyReadsAtEveryPollAndATapOnlyAtTheNext) {
  fake_.KeyDown(kVkDigit0 + 4, 0);
  fake_.Tap(kVkNumpad0 + 6, 5, 3);  // pressed and released between two polls
  fake_.Sleep(20);
  EXPECT_EQ(game::ReadNumberKey(), 6);
  EXPECT_EQ(game::ReadNumberKey(), 4);  // the tap was read once; the held key still reads
  EXPECT_EQ(game::ReadNumberKey(), 4);
  fake_.KeyUp(kVkDigit0 + 4, 30);
  fake_.Sleep(20);
  EXPECT_EQ(game::ReadNumberKey(), -1);
}

TEST_F(KeysTest, EnterAndEscAreIndependentAndATapCountsOnce) {
  Hold({game::kVkReturn, game::kVkEscape});
  EXPECT_EQ(game::IsEnterDown(), -1);
  EXPECT_EQ(game::IsEscDown(), -1);
  fake_.KeyUp(game::kVkReturn, 2);
  fake_.Tap(game::kVkReturn, 4, 2);
  fake_.Sleep(10);
  EXPECT_EQ(game::IsEnterDown(), -1);  // the tap, through the pressed-since bit
  EXPECT_EQ(game::IsEnterDown(), 0);
  EXPECT_EQ(game::IsEscDown(), -1);
}

// A tap that arrives between a key's two reads shows only in the second: it still counts, at
// whichever read of the poll it lands.
TEST_F(KeysTest, ATapBetweenAKeysTwoReadsCounts) {
  struct Case {
    int vk;
    int landsBeforeRead;  // of the poll's reads, counted from 1
    int expected;
  };
  const Case cases[] = {
      {kVkDigit0 + 3, 2, 3},    // before the second digit's first read
      {kVkDigit0 + 3, 21, 3},   // after every first read, before the second reads
      {kVkDigit0 + 3, 24, 3},   // just before its own second read
      {kVkNumpad0 + 9, 40, 9},  // the very last read
      {kVkDigit0 + 0, 21, 0},
  };
  for (const Case& c : cases) {
    FakeDesktop fresh;
    desktop::SetPlatform(&fresh);
    fresh.Sleep(1);
    fresh.BeforeKeyRead(fresh.KeyReads() + c.landsBeforeRead,
                        [&] { fresh.Tap(c.vk, fresh.Ms(), 0); });
    EXPECT_EQ(game::ReadNumberKey(), c.expected) << "read " << c.landsBeforeRead;
    EXPECT_EQ(game::ReadNumberKey(), -1) << "counted once";
  }
  for (const int vk : {game::kVkReturn, game::kVkEscape}) {
    FakeDesktop fresh;
    desktop::SetPlatform(&fresh);
    fresh.Sleep(1);
    fresh.BeforeKeyRead(fresh.KeyReads() + 2, [&] { fresh.Tap(vk, fresh.Ms(), 0); });
    EXPECT_EQ(vk == game::kVkReturn ? game::IsEnterDown() : game::IsEscDown(), -1) << vk;
    EXPECT_EQ(vk == game::kVkReturn ? game::IsEnterDown() : game::IsEscDown(), 0) << vk;
  }
}

}  // namespace
