// The lock of score/file_lock.h with flock and a record lock on the lock file's first byte, the
// byte the Windows build locks with LockFileEx: Wine's server takes a POSIX record lock for that,
// which flock never meets, so both builds in one folder exclude each other only by the record
// lock. Both belong to the open file (the record lock is an open file description's, not the
// process's), so two locks in one process exclude each other as two processes do, and both go
// when the holder dies.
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

namespace {

// The record lock, shared where the file is open read-only (an exclusive one needs it open for
// writing; a shared one still keeps Wine's exclusive lock out). Where the file system has no
// record locks, flock is all there is, as Wine then takes none either.
bool LockFirstByte(int fd) {
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_start = 0;
  range.l_len = 1;
  for (;;) {
    if (::fcntl(fd, F_OFD_SETLK, &range) == 0) return true;
    if (errno == EINTR) continue;
    if (errno == EBADF && range.l_type == F_WRLCK) {
      range.l_type = F_RDLCK;
      continue;
    }
    return errno == ENOLCK || errno == EINVAL || errno == ENOTSUP;
  }
}

}  // namespace

bool TryLock(std::intptr_t handle) {
  const int fd = static_cast<int>(handle);
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return false;
  if (LockFirstByte(fd)) return true;
  ::flock(fd, LOCK_UN);
  return false;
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
