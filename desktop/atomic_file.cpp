#include "desktop/atomic_file.h"

#include <cstdio>
#include <system_error>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace desktop {

namespace {

// An INI file of this program is a few hundred bytes; refusing giants keeps a stray file from
// exhausting memory.
constexpr std::size_t kMaxFileBytes = 16u << 20;

#ifdef _WIN32

// The attributes at the path, or nullopt when nothing is there; `failed` when we cannot tell.
std::optional<DWORD> Attributes(const std::filesystem::path& p, bool& failed) {
  failed = false;
  const DWORD a = GetFileAttributesW(p.c_str());
  if (a != INVALID_FILE_ATTRIBUTES) {
    return a;
  }
  const DWORD err = GetLastError();
  failed = err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND;
  return std::nullopt;
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const unsigned chunk =
        data.size() > (1u << 30) ? (1u << 30) : static_cast<unsigned>(data.size());
    const int n = _write(fd, data.data(), chunk);
    if (n <= 0) {
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

#else

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Makes the rename itself durable; a failure here leaves a correct file, so it is not reported.
void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

#endif

}  // namespace

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  const std::u8string text(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size());
  try {
    return std::filesystem::path(text);
  } catch (const std::exception&) {
    return {};
  }
}

std::optional<std::string> ReadFileBytes(const std::filesystem::path& p) {
  if (p.empty()) {
    return std::nullopt;
  }
  std::string bytes;
#ifdef _WIN32
  bool failed = false;
  const auto attrs = Attributes(p, failed);
  if (!attrs || (*attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    return std::nullopt;
  }
  const int fd = _wopen(p.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) {
    return std::nullopt;
  }
  char buffer[4096];
  for (;;) {
    const int n = _read(fd, buffer, sizeof buffer);
    if (n < 0 || bytes.size() + static_cast<std::size_t>(n) > kMaxFileBytes) {
      _close(fd);
      return std::nullopt;
    }
    if (n == 0) {
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  _close(fd);
#else
  // Non-blocking, so that a pipe put in the file's place cannot hold the game at open.
  const int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0 || bytes.size() + static_cast<std::size_t>(n) > kMaxFileBytes) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) {
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
#endif
  return bytes;
}

bool ReplaceFileAtomically(const std::filesystem::path& p, std::string_view contents) {
  if (p.empty() || !p.has_filename()) {
    return false;
  }
  std::filesystem::path temp = p;
  temp += ".new";

#ifdef _WIN32
  bool failed = false;
  const auto attrs = Attributes(p, failed);
  if (failed) {
    return false;
  }
  // Only a plain file is replaced: not a folder, not a link or junction that points elsewhere,
  // and not one marked read-only (MoveFileEx would refuse it too, but say so before writing).
  if (attrs && (*attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT |
                          FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_READONLY)) != 0) {
    return false;
  }
  // A ".new" left by a crash is stale; _O_EXCL below then makes sure we write a file of our own.
  DeleteFileW(temp.c_str());
  const int fd = _wopen(temp.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                        _S_IREAD | _S_IWRITE);
  if (fd < 0) {
    return false;
  }
  bool ok = WriteAll(fd, contents);
  ok = _commit(fd) == 0 && ok;
  ok = _close(fd) == 0 && ok;
  if (ok && attrs) {
    // Hidden, system and the like carry over; read-only was refused above.
    SetFileAttributesW(temp.c_str(),
                       *attrs & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                 FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED));
  }
  ok = ok && MoveFileExW(temp.c_str(), p.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  if (!ok) {
    DeleteFileW(temp.c_str());
  }
  return ok;
#else
  struct stat old {};
  bool exists = false;
  if (::lstat(p.c_str(), &old) == 0) {
    exists = true;
    // Only a plain file is replaced: a link would be swapped for a file and its target left
    // behind, a folder or a device is no settings file.
    if (!S_ISREG(old.st_mode)) {
      return false;
    }
    // The mode bits as well as access(): root passes access() on a file nobody may write.
    if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(p.c_str(), W_OK) != 0) {
      return false;
    }
  } else if (errno != ENOENT) {
    return false;
  }

  // A folder nobody may write is read-only for root too, as the file is.
  struct stat folder {};
  const std::filesystem::path parent = p.has_parent_path() ? p.parent_path() : ".";
  if (::stat(parent.c_str(), &folder) != 0 ||
      (folder.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    return false;
  }

  // A ".new" left by a crash is stale; unlink removes a link itself, never its target, and
  // O_EXCL then makes sure we write a file of our own.
  ::unlink(temp.c_str());
  const mode_t mode = exists ? (old.st_mode & 0777) : 0666;
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) {
    return false;
  }
  bool ok = true;
  if (exists) {
    // open() applies the umask; the old file's bits are what the user chose. The owner carries
    // over where we may set it (as root), as far as the file system allows.
    if (::geteuid() == 0 && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Not worth refusing the write for: the file stays readable and writable by root.
    }
    ok = ok && ::fchmod(fd, mode) == 0;
  }
  ok = ok && WriteAll(fd, contents);
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), p.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  SyncFolder(parent);
  return true;
#endif
}

}  // namespace desktop
