#pragma once
// On X11 the window the game's dialogs and boxes belong to: mutter and muffin keep a dialog out
// of their task lists and Alt-Tab only when it belongs to a mapped managed window, and Qt's own
// owner is an unmapped helper. A window the player never sees (qt_unseen_window.h) that takes
// no focus and shows no pixel even where nothing composites.
#include "desktop/x11/qt_unseen_window.h"

namespace desktop::x11 {

class DialogOwnerWindow final : public UnseenWindow {
 public:
  explicit DialogOwnerWindow(Display* display);
};

}  // namespace desktop::x11
