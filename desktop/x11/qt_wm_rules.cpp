/*
 * Compares names exactly, case included; an empty or unknown name leaves both rules off.
 */
#include "desktop/x11/qt_wm_rules.h"

namespace desktop::x11 {

ManagerRules RulesFor(const std::string& windowManager) {
  ManagerRules rules;
  rules.hiddenAsUtility = windowManager == "KWin";
  rules.dialogsAsPlain = windowManager == "Openbox" || windowManager == "Xfwm4";
  return rules;
}

}  // namespace desktop::x11
