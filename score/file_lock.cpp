/*
 * Polls a non-blocking lock from the constructor until it succeeds or time runs out; the
 * destructor's close releases it.
 */
#include "score/file_lock.h"

namespace score {

using namespace lock_detail;

FileLock::FileLock(const std::filesystem::path& lockFile, int waitMs,
                   const std::function<void()>& betweenTries, bool create)
    : handle_(Open(lockFile, create)) {
  if (handle_ == kNoHandle) return;
  const std::int64_t deadline = NowMs() + waitMs;
  for (;;) {
    if (TryLock(handle_)) {
      held_ = true;
      return;
    }
    // Checked only after a failed try, so a waitMs of 0 still gets exactly one attempt.
    if (NowMs() >= deadline) return;
    if (betweenTries) betweenTries();
    Pause();
  }
}

bool FileLock::Opened() const {
  return handle_ != kNoHandle;
}

FileLock::~FileLock() {
  if (handle_ != kNoHandle) Close(handle_);
}

}  // namespace score
