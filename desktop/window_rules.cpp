/*
 * Keeps two process-wide states, unlocked: a count of running handlers and a stack of open modal
 * windows. The scope objects change them in nested order and the queries read them.
 */
#include "desktop/window_rules.h"

#include <vector>

namespace desktop {

namespace {
int gHandlerDepth = 0;
std::vector<WindowId> gModal;  // innermost last
}  // namespace

HandlerScope::HandlerScope() {
  ++gHandlerDepth;
}
HandlerScope::~HandlerScope() {
  --gHandlerDepth;
}
bool InHandler() {
  return gHandlerDepth > 0;
}

void ReleaseDestroyedWindows() {
  if (!InHandler()) Sys().ReleaseDestroyed();
}

ModalScope::ModalScope(WindowId dialog) {
  gModal.push_back(dialog);
}
ModalScope::~ModalScope() {
  gModal.pop_back();
}

bool TakesInput(WindowId topLevel) {
  // With dialog 3 open and dialog 7 over it, only 7 passes; a box on top blocks even an id equal
  // to kNoWindow.
  return gModal.empty() || (gModal.back() != ModalScope::kNoWindow && gModal.back() == topLevel);
}

void UsableAreaChanged() {
  HandlerScope scope;
  if (DesktopEvents* listener = DesktopListener()) listener->UsableAreaChanged();
}

}  // namespace desktop
