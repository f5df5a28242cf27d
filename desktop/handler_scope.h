#pragma once
// Counts how deep the runtime is inside a native window's handler. While it is, a front end
// must not delete any window object: the handler may belong to the window being destroyed.
namespace desktop {

class HandlerScope {
 public:
  explicit HandlerScope(int& depth) : depth_(depth) { ++depth_; }
  ~HandlerScope() { --depth_; }
  HandlerScope(const HandlerScope&) = delete;
  HandlerScope& operator=(const HandlerScope&) = delete;

 private:
  int& depth_;
};

}  // namespace desktop
