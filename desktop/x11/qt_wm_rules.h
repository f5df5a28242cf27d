#pragma once
// What each window manager needs of the game's managed windows (the keyboard window, the
// dialogs' owner, the version dialog and the result box) to keep them out of its lists, told by
// the name it gives itself. Every one of them also gets the skip states and every desktop.
#include <string>

namespace desktop::x11 {

struct ManagerRules {
  // KWin's overview and KRunner's window list show every normal window (the overview every
  // dialog too), whatever its skip states: the windows the player never sees are utility
  // windows there. Not elsewhere: GNOME gives no keyboard to a utility window when it maps.
  bool hiddenAsUtility = false;
  // Openbox (LXQt's window manager too) keeps a dialog or a modal window in Alt-Tab whatever
  // its skip-taskbar, and xfwm4 a modal one: there the version dialog and the result box are
  // normal windows, modal to nobody (the runtime holds the game's input while they are open).
  bool dialogsAsPlain = false;
};

ManagerRules RulesFor(const std::string& windowManager);

}  // namespace desktop::x11
