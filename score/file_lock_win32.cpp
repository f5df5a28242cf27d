// The lock of score/file_lock.h with LockFileEx on the first byte of the lock file; it goes
// when the handle closes or the holder dies.
#include <windows.h>

#include "score/file_lock.h"

namespace score::lock_detail {

std::intptr_t Open(const std::filesystem::path& lockFile, bool create) {
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  // Opens a link itself instead of its target, so the attribute check below can turn it away.
  const DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
  HANDLE h = CreateFileW(lockFile.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                         create ? OPEN_ALWAYS : OPEN_EXISTING, flags, nullptr);
  // LockFileEx needs only read or write access, so a file that denies writing can still be locked
  // through a read-only handle.
  if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
    h = CreateFileW(lockFile.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, flags, nullptr);
  }
  if (h == INVALID_HANDLE_VALUE) return kNoHandle;
  const DWORD attrs = GetFileAttributesW(lockFile.c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES &&
      (attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    // Closed here because the caller gets only kNoHandle and could not close it later.
    CloseHandle(h);
    return kNoHandle;
  }
  return reinterpret_cast<std::intptr_t>(h);
}

bool TryLock(std::intptr_t handle) {
  // Zeroed, it starts the range at offset 0; a one-byte range may lie past the end, so an empty
  // file locks too.
  OVERLAPPED at{};
  return LockFileEx(reinterpret_cast<HANDLE>(handle),
                    LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}

void Close(std::intptr_t handle) {
  CloseHandle(reinterpret_cast<HANDLE>(handle));
}

void Pause() {
  ::Sleep(2);
}

std::int64_t NowMs() {
  // Counts from system start, so setting the clock moves no deadline.
  return static_cast<std::int64_t>(GetTickCount64());
}

}  // namespace score::lock_detail
