#pragma once
// Polling the keyboard: the game has no keyboard handler, it reads the asynchronous key state.
#include <cstdint>

namespace game {

constexpr int kVkReturn = 0x0D;
constexpr int kVkEscape = 0x1B;
constexpr int kVkDigit0 = 0x30;   // top row 0 to 9: 0x30 to 0x39
constexpr int kVkNumpad0 = 0x60;  // keypad 0 to 9: 0x60 to 0x69

// -1 if the key reads as pressed (down now, or pressed since the last read), else 0.
std::int16_t IsEnterDown();
std::int16_t IsEscDown();
// The digit of the deciding digit key, or -1 if none reads as pressed. With several down, the
// last in the order top row 0..9, keypad 0..9 decides.
std::int32_t ReadNumberKey();

}  // namespace game
