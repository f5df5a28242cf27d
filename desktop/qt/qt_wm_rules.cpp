/*
 * Turns a window manager's name into behaviour flags by exact, case-sensitive match; an unlisted
 * name sets neither.
 */
#include "desktop/qt/qt_wm_rules.h"

namespace desktop::qt {

ManagerRules RulesFor(const std::string& windowManager) {
  ManagerRules rules;
  rules.hiddenAsUtility = windowManager == "KWin";
  rules.dialogsAsPlain = windowManager == "Openbox" || windowManager == "Xfwm4";
  return rules;
}

}  // namespace desktop::qt
