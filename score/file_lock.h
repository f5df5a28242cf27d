#pragma once
// An exclusive advisory lock on a file of its own, so that copies of the game take turns at the
// settings file: flock on POSIX systems, LockFileEx on Windows.
#include <cstdint>
#include <filesystem>
#include <functional>

namespace score {

class FileLock {
 public:
  // Tries to lock `lockFile` (made when missing, never deleted, never followed if it is a link)
  // until it has the lock or `waitMs` of real time have passed, running `betweenTries` after
  // each failed try; real time, because the other copy runs on the real clock. With `create`
  // false a missing lock file is not made and the lock is not had.
  FileLock(const std::filesystem::path& lockFile, int waitMs,
           const std::function<void()>& betweenTries, bool create = true);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool Held() const { return held_; }
  // Whether the lock file was opened at all; when it was not, the lock was not had whoever holds
  // it (a folder, a link or another user's unreadable file in its place).
  bool Opened() const;

 private:
  std::intptr_t handle_;  // the open lock file, kNoHandle when none
  bool held_ = false;
};

// The platform's half, one implementation each for POSIX and Win32.
namespace lock_detail {
inline constexpr std::intptr_t kNoHandle = -1;
std::intptr_t Open(const std::filesystem::path& lockFile, bool create);
bool TryLock(std::intptr_t handle);  // without waiting
void Close(std::intptr_t handle);    // releases the lock with the file
void Pause();                        // a few milliseconds of real time between tries
std::int64_t NowMs();                // a monotonic clock
}  // namespace lock_detail

}  // namespace score
