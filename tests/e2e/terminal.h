#pragma once
// The player's other program: a plain managed window of the harness's own, as a terminal is.
#include "desktop/region.h"

using Display = struct _XDisplay;

namespace e2e {

using XWindow = unsigned long;
using desktop::Rect;

constexpr const char* kTerminal = "e2e-terminal";

class Terminal {
 public:
  explicit Terminal(const Rect& at);  // mapped there, titled kTerminal, with the test's pid
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  XWindow Window() const { return window_; }
  // What Alt-Tab does: asks the window manager to activate it, as a pager would.
  void Activate() const;

 private:
  Display* display_;
  XWindow window_ = 0;
};

}  // namespace e2e
