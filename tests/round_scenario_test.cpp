// Whole programs played from their start on the in-memory desktop.
#include "tests/game_fixture.h"

namespace {

using testing_support::GameTest;

TEST_F(GameTest, PerfectRoundRanksFirstWithOneHundred) {
  PlayRounds(25);
  fake_.CloseBoxesAfter(500);
  fake_.Tap(game::kVkEscape, 60000);
  RunProgram();
  ASSERT_EQ(fake_.Boxes().size(), 1u);
  EXPECT_EQ(fake_.Boxes()[0].text,
            "1位にランクされました！！！\r\n\r\n今回の得点は 100 点でした。");
  EXPECT_EQ(fake_.Boxes()[0].title, "taskmole");
  EXPECT_EQ(game::HitCount, 25);
}

}  // namespace
