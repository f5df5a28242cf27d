#pragma once
// The rules every desktop shares about native events, kept here once: which window may take
// input while a modal one is open, and when a destroyed window's native object may be freed.
// The runtime opens a HandlerScope in each handler by which it answers a front end (the
// WindowEvents of its windows, a button's click); UsableAreaChanged opens one for its listener.
#include "desktop/platform.h"

namespace desktop {

// While the runtime runs inside a native window's handler no window object may be freed: the
// handler may belong to the window being destroyed.
class HandlerScope {
 public:
  HandlerScope();
  ~HandlerScope();
  HandlerScope(const HandlerScope&) = delete;
  HandlerScope& operator=(const HandlerScope&) = delete;
};
bool InHandler();
// Lets the front end free the windows destroyed so far, unless a handler is running.
void ReleaseDestroyedWindows();

// A modal dialog or message box is open for as long as the scope lives. A box takes all
// input; a dialog takes it for itself and its children.
class ModalScope {
 public:
  explicit ModalScope(WindowId dialog);  // kNoWindow: a message box
  ~ModalScope();
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;
  static constexpr WindowId kNoWindow = 0xFFFFFFFFu;
};
// Whether a click, a close or a key may reach a window whose top-level window is `topLevel`.
bool TakesInput(WindowId topLevel);

// A front end's report that the usable area changed, handed to the listener of platform.h.
void UsableAreaChanged();

}  // namespace desktop
