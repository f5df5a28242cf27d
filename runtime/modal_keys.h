#pragma once
// Keys the player pressed to work a menu, a dialog or a message box belong to it: once it has
// closed, the game's key polls do not see them. The asynchronous key state alone would report
// them afterwards (the Esc that closed the menu would end the program at the next poll).
#include <cstdint>

namespace runtime {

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
