#pragma once
// Keys the player pressed to work a menu, a dialog or a message box belong to it: once it has
// closed, the game's key polls do not see them. The asynchronous key state alone would report
// them afterwards (the Esc that closed the menu would end the program at the next poll).
#include <array>
#include <cstddef>
#include <cstdint>

#include "desktop/platform.h"

namespace runtime {

// The keys the game polls, the only ones a menu, dialog or box takes from it: Enter, Esc and
// the twenty digit keys, in the order the game reads them (top row 0..9, then keypad 0..9),
// which decides among several pressed at once.
constexpr std::array<int, 20> kDigitKeys = [] {
  std::array<int, 20> keys{};
  for (std::size_t i = 0; i < 10; ++i) {
    keys[i] = desktop::kVkDigit0 + static_cast<int>(i);
    keys[i + 10] = desktop::kVkNumpad0 + static_cast<int>(i);
  }
  return keys;
}();
constexpr std::array<int, 2> kCommandKeys = {desktop::kVkReturn, desktop::kVkEscape};

// The platform's asynchronous key state, less the presses a menu, dialog or box took: such a
// key reads as up until it has been released. A press made before the menu or box opened and
// not read yet still reads, once, as pressed since the previous read.
std::int16_t PolledKeyState(int virtualKey);

// A menu, dialog or message box is open for as long as the scope lives. Scopes nest; the
// outermost one decides.
class ModalKeyScope {
 public:
  ModalKeyScope();
  ~ModalKeyScope();
  ModalKeyScope(const ModalKeyScope&) = delete;
  ModalKeyScope& operator=(const ModalKeyScope&) = delete;
};

void ResetModalKeys();  // back to program start (the explicit reset of the tests)

}  // namespace runtime
