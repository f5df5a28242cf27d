#pragma once
// Who took the keyboard off the game's surface. A compositor hands the keyboard about among
// layer surfaces whenever one of them changes (sway 1.7 and phoc 0.24 take it off the game's
// surface and give it straight back when a mole moves, shows or hides), and sway 1.7 answers a
// click on another program's window with the same away-and-back. Only the game knows which of
// its changes the compositor has not answered yet.

namespace desktop::wayland {

// What the game knows once the events that came with the keyboard's leaving are in.
struct KeyboardLoss {
  bool keymapCame = false;  // a keyboard map came since: a keyboard came or changed
  bool backAgain = false;   // a surface of the game has the keyboard again
  bool bounced = false;     // it left and came straight back to the same surface
  // It left while a change of the game's own surfaces was not yet answered by the compositor.
  bool duringOwnChange = false;
};

enum class KeyboardLossBy {
  Nobody,      // nothing to do: it is back, or a keyboard came
  Compositor,  // the compositor's answer to the game's own change: the game asks for it again
  Player,      // the player gave it to another program: the game lets it be
};

KeyboardLossBy WhoTookTheKeyboard(const KeyboardLoss& loss);

}  // namespace desktop::wayland
