#include "desktop/wayland/keyboard_loss.h"

namespace desktop::wayland {

KeyboardLossBy WhoTookTheKeyboard(const KeyboardLoss& loss) {
  // A new keyboard or map is answered by the compositor giving the focus again.
  if (loss.keymapCame) return KeyboardLossBy::Nobody;
  // The compositor rearranging the layers after the game changed one: whatever it looks like,
  // even away and straight back, it is no click of the player's.
  if (loss.duringOwnChange)
    return loss.backAgain ? KeyboardLossBy::Nobody : KeyboardLossBy::Compositor;
  // Moved on to another surface of the game.
  if (loss.backAgain && !loss.bounced) return KeyboardLossBy::Nobody;
  // Gone to another program; or, where a compositor keeps the keyboard on a layer surface
  // through a click on a window (sway 1.7), away and straight back.
  return KeyboardLossBy::Player;
}

}  // namespace desktop::wayland
