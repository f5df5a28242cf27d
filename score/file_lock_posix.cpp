// The lock of score/file_lock.h with flock: it belongs to the open file, so two locks in one
// process exclude each other as two processes do, and it goes when the holder dies.
#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "score/file_lock.h"

namespace score::lock_detail {

std::intptr_t Open(const std::filesystem::path& lockFile, bool create) {
  const int flags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
  int fd = ::open(lockFile.c_str(), O_RDWR | flags | (create ? O_CREAT : 0), 0666);
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    // A lock file we may not write locks as well read-only.
    fd = ::open(lockFile.c_str(), O_RDONLY | flags);
  }
  return fd < 0 ? kNoHandle : fd;
}

bool TryLock(std::intptr_t handle) {
  int rc;
  do {
    rc = ::flock(static_cast<int>(handle), LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

void Close(std::intptr_t handle) {
  ::close(static_cast<int>(handle));
}

void Pause() {
  const timespec pause{0, 2 * 1000 * 1000};
  ::nanosleep(&pause, nullptr);
}

std::int64_t NowMs() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace score::lock_detail
