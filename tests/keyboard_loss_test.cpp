#include "desktop/wayland/keyboard_loss.h"

#include <gtest/gtest.h>

namespace desktop::wayland {
namespace {

struct LossCase {
  const char* what;
  KeyboardLoss loss;
  KeyboardLossBy want;
};

TEST(KeyboardLoss, OwnChangesAreTheCompositorsAndClicksElsewhereThePlayers) {
  // Fields: keymap came, back again, bounced, during an own change.
  const LossCase cases[] = {
      {"a click on another program's window", {false, false, false, false}, KeyboardLossBy::Player},
      // sway 1.7 keeps a layer surface focused through a click on a window: away and back.
      {"away and back with nothing of the game's changing",
       {false, true, true, false},
       KeyboardLossBy::Player},
      {"moved to another surface of the game", {false, true, false, false}, KeyboardLossBy::Nobody},
      // A mole's move, show or hide makes sway 1.7 and phoc 0.24 hand the keyboard about.
      {"away and back while a mole moved", {false, true, true, true}, KeyboardLossBy::Nobody},
      {"away while a mole moved, not back yet",
       {false, false, false, true},
       KeyboardLossBy::Compositor},
      {"a keyboard came", {true, false, false, false}, KeyboardLossBy::Nobody},
      {"a keyboard came while a mole moved", {true, false, false, true}, KeyboardLossBy::Nobody},
  };
  for (const LossCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WhoTookTheKeyboard(c.loss), c.want);
  }
}

}  // namespace
}  // namespace desktop::wayland
