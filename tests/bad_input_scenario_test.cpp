// Input a player (or a desktop) should not give, and the game must survive: keys held for
// minutes, all twenty digits at once, Enter and Esc together, right clicks in every state, the
// work area changing between rounds and at the prompt. No crash, no stuck state, and the round's
// rules hold.
#include <functional>
#include <string>
#include <vector>

#include "tests/game_fixture.h"

namespace {

using desktop::fake::MenuScript;
using desktop::fake::WindowEvent;
using testing_support::GameTest;

constexpr const char* kMocked = "モグラに笑われますぞ！";

class BadInput : public GameTest {
 protected:
  // Calls fn with the mole's place each time a mole starts to rise.
  void OnEachRise(std::function<void(int pos)> fn) {
    fake_.At(fake_.Ms() + 5, [this, fn = std::move(fn)]() mutable {
      const auto* mole = fake_.Find("frmBase");
      if (mole != nullptr && mole->visible) {
        if (mole->rect.top >= Bottom()) {
          armed_ = true;
        } else if (armed_) {
          armed_ = false;
          rises_.push_back(HoleOf(*mole));
          fn(rises_.back());
        }
      }
      OnEachRise(std::move(fn));
    });
  }
  void AllDigits(bool down, std::uint32_t atMs) {
    for (int d = 0; d < 10; ++d) {
      for (int vk : {game::kVkDigit0 + d, game::kVkNumpad0 + d}) {
        down ? fake_.KeyDown(vk, atMs) : fake_.KeyUp(vk, atMs);
      }
    }
  }
  std::string ResultFor(int hits) const {
    return hits > 4 ? "1位にランクされました！！！\r\n\r\n今回の得点は " +
                          std::to_string(hits * 4) + " 点でした。"
                    : kMocked;
  }

  std::vector<int> rises_;
  bool armed_ = true;
};

TEST_F(BadInput, AllTwentyDigitsAtOnceCountOnlyForAMoleAtNine) {
  // The keypad's 9 is read last, so it decides.
  fake_.Tap(game::kVkReturn, 100);
  OnEachRise([this](int) {
    AllDigits(true, fake_.Ms() + 60);
    AllDigits(false, fake_.Ms() + 120);
  });
  fake_.CloseBoxesAfter(300);
  fake_.Tap(game::kVkEscape, 60000);
  RunProgram();
  ASSERT_EQ(rises_.size(), 25u);
  const int nines = static_cast<int>(std::count(rises_.begin(), rises_.end(), 9));
  EXPECT_GT(nines, 0);
  ASSERT_EQ(fake_.Boxes().size(), 1u);
  EXPECT_EQ(fake_.Boxes()[0].text, ResultFor(nines));
}

TEST_F(BadInput, ADigitHeldForMinutesHoldsTheGameAndEscWaitsForIt) {
  constexpr std::uint32_t kHoldMs = 5 * 60 * 1000;
  std::uint32_t heldAt = 0;
  fake_.Tap(game::kVkReturn, 100);
  OnEachRise([&](int pos) {
    if (rises_.size() != 3) return;
    heldAt = fake_.Ms();
    fake_.KeyDown(game::kVkNumpad0 + (pos + 1) % 10, heldAt);  // a wrong digit
    fake_.KeyUp(game::kVkNumpad0 + (pos + 1) % 10, heldAt + kHoldMs);
    // Nothing reads Esc while the game waits for the digit; the first pass after it does.
    fake_.Tap(game::kVkEscape, heldAt + 60000, 100);
  });
  const std::uint32_t ended = RunProgram();

  EXPECT_GE(ended, heldAt + kHoldMs);
  EXPECT_LE(ended, heldAt + kHoldMs + 40);
  // Once the mole had sunk, nothing moved until the key came up.
  const auto moves = MovesOf("frmBase");
  ASSERT_FALSE(moves.empty());
  for (const WindowEvent& e : moves) {
    EXPECT_FALSE(e.ms > heldAt + 3000 && e.ms < heldAt + kHoldMs) << e.ms;
  }
}

enum class State { Prompt, Slide, RisingMole, PauseAfterAHit };

struct BothKeysCase {
  const char* name;
  State state;  // Enter and Esc go down together as soon as the game is in it
  std::uint32_t endsWithinMs;
};

class EnterAndEsc : public BadInput, public ::testing::WithParamInterface<BothKeysCase> {
 protected:
  bool In(State state) {
    switch (state) {
      case State::Prompt:
        return fake_.Find("frmTalk") != nullptr;
      case State::Slide:
        return fake_.Ms() >= 400;
      case State::RisingMole:
        return rises_.size() == 2;
      case State::PauseAfterAHit:
        return PlateLabel() == "001";
    }
    return false;
  }
};

TEST_P(EnterAndEsc, TogetherEndTheProgramInEveryState) {
  const BothKeysCase& c = GetParam();
  std::uint32_t pressed = 0;
  fake_.Tap(game::kVkReturn, 100);
  OnEachRise([&](int pos) {
    if (rises_.size() == 1 && c.state == State::PauseAfterAHit) {
      fake_.Tap(game::kVkDigit0 + pos, fake_.Ms() + 30);
    }
  });
  fake_.CloseBoxesAfter(100);
  WhenTrue([&] { return In(c.state); },
           [&] {
             pressed = fake_.Ms();
             fake_.Tap(game::kVkReturn, pressed, 200);
             fake_.Tap(game::kVkEscape, pressed, 200);
           });
  const std::uint32_t ended = RunProgram();
  ASSERT_GT(pressed, 0u);
  EXPECT_GE(ended, pressed);
  EXPECT_LE(ended, pressed + c.endsWithinMs);
  EXPECT_LE(fake_.Boxes().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    States, EnterAndEsc,
    ::testing::Values(BothKeysCase{"Prompt", State::Prompt, 40},
                      // No key is read while the start mole slides; the round's first pass
                      // reads Esc.
                      BothKeysCase{"Slide", State::Slide, 1000},
                      BothKeysCase{"RisingMole", State::RisingMole, 40},
                      // Esc waits for the second after a hit.
                      BothKeysCase{"PauseAfterAHit", State::PauseAfterAHit, 1100}),
    [](const ::testing::TestParamInfo<BothKeysCase>& info) { return info.param.name; });

TEST_F(BadInput, RightClicksInEveryStateLeaveTheRoundWhole) {
  std::vector<std::uint32_t> clicks;
  auto clickWhen = [&](std::function<bool()> state) {
    WhenTrue(std::move(state), [&] {
      clicks.push_back(fake_.Ms());
      fake_.RightClickOn("frmMain", fake_.Ms());
      fake_.ScriptMenu(MenuScript{true, 0, 300});
    });
  };
  fake_.Tap(game::kVkReturn, 2000);
  clickWhen([&] { return fake_.Find("frmTalk") != nullptr && fake_.Ms() > 500; });  // prompt
  clickWhen([&] { return fake_.Ms() >= 2300; });                                    // slide
  clickWhen([&] { return rises_.size() == 2; });                                    // rising
  clickWhen([&] { return PlateLabel() == "001"; });   // the pause after a hit
  clickWhen([&] { return !fake_.Boxes().empty(); });  // the result box
  OnEachRise([this](int pos) {
    if (rises_.size() == 4) fake_.Tap(game::kVkDigit0 + pos, fake_.Ms() + 30);
  });
  fake_.CloseBoxesAfter(1000);
  fake_.Tap(game::kVkEscape, 70000);
  RunProgram();

  ASSERT_EQ(clicks.size(), 5u);
  // Every click opened the menu with its refreshed submenu, but the box, modal for the whole
  // program, lets none through.
  ASSERT_EQ(fake_.Menus().size(), 4u);
  for (const auto& menu : fake_.Menus()) {
    EXPECT_EQ(menu.submenuCaptions.size(), 5u);
    EXPECT_LT(menu.ms, clicks[4]);
  }
  EXPECT_EQ(rises_.size(), 25u);
  ASSERT_EQ(fake_.Boxes().size(), 1u);
  EXPECT_EQ(fake_.Boxes()[0].text, kMocked);
}

TEST_F(BadInput, WorkAreaChangingBetweenRoundsMovesTheNextRound) {
  // A taskbar that grows by 40 pixels after the first round and is gone after the second.
  const desktop::Rect screen{0, 0, 1024, 768};
  fake_.SetUsableArea(screen);
  const int bottoms[] = {768, 728, 768};
  fake_.At(50000, [&] { fake_.SetUsableArea(desktop::Rect{0, 0, 1024, 728}); });
  fake_.At(100000, [&] { fake_.SetUsableArea(screen); });
  fake_.CloseBoxesAfter(300);
  for (std::uint32_t at : {100u, 55000u, 105000u})
    fake_.Tap(game::kVkReturn, at);
  fake_.Tap(game::kVkEscape, 150000);
  RunProgram();

  for (int round = 0; round < 3; ++round) {
    const std::uint32_t from = 50000u * static_cast<std::uint32_t>(round), to = from + 50000;
    int highest = 1 << 30, lowest = -1, barBottom = -1;
    bool moleShown = false;  // it is loaded where it was designed, before it is first shown
    for (const WindowEvent& e : fake_.Events()) {
      moleShown = moleShown || (e.name == "frmBase" && e.kind == WindowEvent::Shown);
      if (e.ms < from || e.ms >= to || e.kind != WindowEvent::Moved) continue;
      if (e.name == "frmBase" && moleShown) {
        highest = std::min(highest, e.rect.top);
        lowest = std::max(lowest, e.rect.top);
      }
      if (e.name == "frmMain" && e.rect.bottom - e.rect.top == 15) barBottom = e.rect.bottom;
    }
    EXPECT_EQ(lowest, bottoms[round]) << "round " << round;
    EXPECT_EQ(highest, bottoms[round] - 29) << "round " << round;
    EXPECT_EQ(barBottom, bottoms[round]) << "round " << round;
  }
  EXPECT_EQ(fake_.Boxes().size(), 3u);
}

TEST_F(BadInput, WorkAreaChangingAtThePromptMovesTheMoleAndItsBalloon) {
  // A panel that comes while the prompt shows (a desktop still starting), then goes again.
  const desktop::Rect screen{0, 0, 1024, 768};
  fake_.SetUsableArea(screen);
  fake_.At(1000, [&] { fake_.SetUsableArea(desktop::Rect{0, 0, 1024, 724}); });
  fake_.At(2000, [&] { fake_.SetUsableArea(screen); });
  fake_.Tap(game::kVkEscape, 3000);
  RunProgram();

  // Where a window was last put before the moment.
  const auto placeAt = [&](const char* name, std::uint32_t ms) {
    desktop::Rect place;
    for (const WindowEvent& e : fake_.Events())
      if (e.name == name && e.kind == WindowEvent::Moved && e.ms <= ms) place = e.rect;
    return place;
  };
  for (const auto& [ms, bottom] : {std::pair{900u, 768}, {1900u, 724}, {2900u, 768}}) {
    const desktop::Rect mole = placeAt("frmMain", ms), balloon = placeAt("frmTalk", ms);
    EXPECT_EQ(mole.bottom, bottom) << "at " << ms << " ms";
    EXPECT_EQ(mole.bottom - mole.top, 29) << "at " << ms << " ms";
    EXPECT_EQ(balloon.bottom, mole.top) << "the balloon beside the mole, at " << ms << " ms";
  }
}

}  // namespace
