#pragma once
// Polling the keyboard: the game has no keyboard handler, it reads the asynchronous key state
// (less the presses a menu, dialog or box took: runtime/modal_keys.h).
#include <cstdint>

#include "desktop/platform.h"

namespace game {

using desktop::kVkDigit0;
using desktop::kVkEscape;
using desktop::kVkNumpad0;
using desktop::kVkReturn;

// -1 if the key reads as pressed (down now, or pressed since the last read), else 0.
std::int16_t IsEnterDown();
std::int16_t IsEscDown();
// The digit of the deciding digit key, or -1 if none reads as pressed. With several down, the
// last in the order top row 0..9, keypad 0..9 decides.
std::int32_t ReadNumberKey();

}  // namespace game
