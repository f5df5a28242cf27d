#include "score/settings_file.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace score {

namespace fs = std::filesystem;

namespace {

// POSIX allows 40 links in one look-up; more is a loop.
constexpr int kMaxLinkHops = 40;

// A random-looking tail for a temporary name: other copies of the game make theirs at the same
// moment, so the process, the time and a counter all go in.
std::string RandomTail() {
  static std::atomic<std::uint64_t> counter{0};
#ifdef _WIN32
  const std::uint64_t pid = static_cast<std::uint64_t>(_getpid());
#else
  const std::uint64_t pid = static_cast<std::uint64_t>(::getpid());
#endif
  std::uint64_t x = static_cast<std::uint64_t>(
                        std::chrono::high_resolution_clock::now().time_since_epoch().count()) ^
                    (pid << 40) ^ (++counter * 0x9E3779B97F4A7C15ull);
  // splitmix64: every bit of the input moves every bit of the name.
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz012345";
  std::string tail;
  for (std::size_t i = 0; i < kTemporaryTail; ++i, x >>= 5)
    tail += kDigits[x & 31];
  return tail;
}

bool IsTemporaryOf(const fs::path& prefix, const fs::path& name) {
  const fs::path::string_type& start = prefix.native();
  const fs::path::string_type& text = name.native();
  return text.size() == start.size() + kTemporaryTail && text.compare(0, start.size(), start) == 0;
}

fs::path TemporaryName(const fs::path& prefix) {
  fs::path name = prefix;
  name += RandomTail();
  return name;
}

#ifdef _WIN32

// The attributes at the path, or nullopt when nothing is there; `failed` when we cannot tell.
std::optional<DWORD> Attributes(const fs::path& p, bool& failed) {
  failed = false;
  const DWORD a = GetFileAttributesW(p.c_str());
  if (a != INVALID_FILE_ATTRIBUTES) return a;
  const DWORD err = GetLastError();
  failed = err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND;
  return std::nullopt;
}

FileStamp StampOfHandle(HANDLE h) {
  FileStamp stamp;
  BY_HANDLE_FILE_INFORMATION info{};
  if (h == INVALID_HANDLE_VALUE || GetFileInformationByHandle(h, &info) == 0) return stamp;
  stamp.exists = true;
  stamp.device = info.dwVolumeSerialNumber;
  stamp.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  stamp.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  // 100-ns steps, which is all the comparison needs.
  stamp.modifiedNs = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
      info.ftLastWriteTime.dwLowDateTime);
  return stamp;
}

// The stamp of what is at the path now; `exists` false when nothing is (or it cannot be told,
// which a save then takes for a change).
FileStamp StampAt(const fs::path& p) {
  HANDLE h = CreateFileW(p.c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    FileStamp none;
    if (err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND) none.size = ~0ull;
    return none;
  }
  const FileStamp stamp = StampOfHandle(h);
  CloseHandle(h);
  return stamp;
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const unsigned chunk =
        data.size() > (1u << 30) ? (1u << 30) : static_cast<unsigned>(data.size());
    const int n = _write(fd, data.data(), chunk);
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

#else

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Makes the rename itself durable; a failure here leaves a correct file, so it is not reported.
void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

bool HasWriteBits(mode_t mode) {
  return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

FileStamp StampOf(const struct stat& st) {
  FileStamp stamp;
  stamp.exists = true;
  stamp.device = static_cast<std::uint64_t>(st.st_dev);
  stamp.inode = static_cast<std::uint64_t>(st.st_ino);
  stamp.size = static_cast<std::uint64_t>(st.st_size);
  stamp.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return stamp;
}

// The stamp of what is at the path now, a link not followed; `exists` false when nothing is
// (anything that cannot be told differs from every stamp a read gives).
FileStamp StampAt(const fs::path& p) {
  struct stat st {};
  if (::lstat(p.c_str(), &st) == 0) return StampOf(st);
  FileStamp none;
  if (errno != ENOENT) none.size = ~0ull;
  return none;
}

// Links we may follow: our own, and root's (the system's own links).
bool MayFollow(const struct stat& link) {
  return link.st_uid == ::geteuid() || link.st_uid == 0;
}

#endif

fs::path FolderOf(const fs::path& p) {
  return p.has_parent_path() ? p.parent_path() : fs::path(".");
}

}  // namespace

FileBytes ReadFileBytes(const fs::path& p) {
  FileBytes out;
  if (p.empty()) return out;
  std::string& bytes = out.bytes;
#ifdef _WIN32
  bool failed = false;
  const auto attrs = Attributes(p, failed);
  if (!attrs) {
    out.status = failed ? FileBytes::Unreadable : FileBytes::Missing;
    return out;
  }
  out.status = FileBytes::Unreadable;
  if ((*attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) return out;
  const int fd = _wopen(p.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return out;
  out.stamp = StampOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
  char buffer[4096];
  for (;;) {
    const int n = _read(fd, buffer, sizeof buffer);
    if (n < 0 || bytes.size() + static_cast<std::size_t>(n) > kMaxSettingsBytes) {
      _close(fd);
      bytes.clear();
      return out;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  _close(fd);
#else
  const std::optional<fs::path> target = FinalTarget(p);
  if (!target) {
    out.status = FileBytes::Unreadable;
    return out;
  }
  // Non-blocking, so that a pipe put in the file's place cannot hold the game at open; a link
  // put there since FinalTarget looked is not followed.
  const int fd = ::open(target->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
  if (fd < 0) {
    out.status = errno == ENOENT ? FileBytes::Missing : FileBytes::Unreadable;
    return out;
  }
  out.status = FileBytes::Unreadable;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return out;
  }
  out.stamp = StampOf(st);
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || bytes.size() + static_cast<std::size_t>(n) > kMaxSettingsBytes) {
      ::close(fd);
      bytes.clear();
      return out;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
#endif
  out.status = FileBytes::Read;
  return out;
}

std::optional<fs::path> FinalTarget(const fs::path& p) {
  if (p.empty()) return std::nullopt;
#ifdef _WIN32
  bool failed = false;
  const auto attrs = Attributes(p, failed);
  if (failed) return std::nullopt;
  if (!attrs || (*attrs & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return p;
  // A symbolic link or junction: the system names the file it ends at.
  HANDLE h = CreateFileW(p.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  std::wstring name(MAX_PATH, L'\0');
  DWORD n = GetFinalPathNameByHandleW(h, name.data(), static_cast<DWORD>(name.size()), 0);
  if (n >= name.size()) {
    name.resize(n + 1);
    n = GetFinalPathNameByHandleW(h, name.data(), static_cast<DWORD>(name.size()), 0);
  }
  CloseHandle(h);
  if (n == 0 || n >= name.size()) return std::nullopt;
  name.resize(n);
  return fs::path(name);
#else
  fs::path at = p;
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0) {
      return errno == ENOENT ? std::optional<fs::path>(at) : std::nullopt;
    }
    if (!S_ISLNK(st.st_mode)) return at;
    if (!MayFollow(st)) return std::nullopt;
    std::error_code ec;
    const fs::path to = fs::read_symlink(at, ec);
    if (ec) return std::nullopt;
    at = to.is_absolute() ? to : FolderOf(at) / to;
  }
  return std::nullopt;
#endif
}

bool IsNoPlainFile(const fs::path& p) {
#ifdef _WIN32
  bool failed = false;
  const auto attrs = Attributes(p, failed);
  if (failed) return true;
  return attrs && (*attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE |
                             FILE_ATTRIBUTE_REPARSE_POINT)) != 0;
#else
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) return errno != ENOENT;
  return !S_ISREG(st.st_mode);
#endif
}

fs::path TemporaryPrefix(const fs::path& p) {
  fs::path prefix = p.filename();
  prefix += ".new-";
  return prefix;
}

void RemoveStaleTemporaries(const fs::path& p) {
  const fs::path prefix = TemporaryPrefix(p);
  std::error_code ec;
  for (fs::directory_iterator it(FolderOf(p), ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& entry = it->path();
    std::error_code kind;
    // A folder of that name is not ours to remove; a file or link is (a link, not its target).
    if (IsTemporaryOf(prefix, entry.filename()) &&
        !fs::is_directory(fs::symlink_status(entry, kind))) {
      fs::remove(entry, kind);
    }
  }
}

namespace {

// Both replacements: `seen`, when given, is what the file must still be.
Replaced Replace(const fs::path& p, std::string_view contents, const FileStamp* seen) {
  if (p.empty() || !p.has_filename() || contents.size() > kMaxSettingsBytes) {
    return Replaced::Refused;
  }
  const fs::path folder = FolderOf(p);
  const fs::path prefix = TemporaryPrefix(p);

#ifdef _WIN32
  bool failed = false;
  const auto attrs = Attributes(p, failed);
  if (failed) return Replaced::Refused;
  if (seen && StampAt(p) != *seen) return Replaced::ChangedMeanwhile;
  // Only a plain file is replaced: not a folder, not a link or junction (its target is the one
  // to replace), and not one marked read-only (MoveFileEx would refuse it too, but say so before
  // writing).
  if (attrs && (*attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT |
                          FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_READONLY)) != 0) {
    return Replaced::Refused;
  }
  fs::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = folder / TemporaryName(prefix);
    fd = _wopen(temp.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                _S_IREAD | _S_IWRITE);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return Replaced::Refused;
  bool ok = WriteAll(fd, contents);
  ok = _commit(fd) == 0 && ok;
  ok = _close(fd) == 0 && ok;
  if (ok && attrs) {
    // Hidden, system and the like carry over; read-only was refused above.
    SetFileAttributesW(temp.c_str(),
                       *attrs & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                 FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED));
  }
  // Checked again at the last moment: the write and its flush may have taken a while.
  if (ok && seen && StampAt(p) != *seen) {
    DeleteFileW(temp.c_str());
    return Replaced::ChangedMeanwhile;
  }
  ok = ok && MoveFileExW(temp.c_str(), p.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  if (!ok) DeleteFileW(temp.c_str());
  return ok ? Replaced::Done : Replaced::Refused;
#else
  struct stat old {};
  bool exists = false;
  if (::lstat(p.c_str(), &old) == 0) {
    exists = true;
    // Only a plain file is replaced: a link would be swapped for a file and its target left
    // behind, a folder or a device is no settings file.
    if (!S_ISREG(old.st_mode)) return Replaced::Refused;
    // The mode bits as well as access(): root passes access() on a file nobody may write.
    if (!HasWriteBits(old.st_mode) || ::access(p.c_str(), W_OK) != 0) return Replaced::Refused;
  } else if (errno != ENOENT) {
    return Replaced::Refused;
  }
  if (seen && (exists ? StampOf(old) : FileStamp{}) != *seen) return Replaced::ChangedMeanwhile;

  // A folder nobody may write is read-only for root too, as the file is.
  struct stat dir {};
  if (::stat(folder.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode) || !HasWriteBits(dir.st_mode)) {
    return Replaced::Refused;
  }

  const mode_t mode = exists ? (old.st_mode & 0777) : 0666;
  fs::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = folder / TemporaryName(prefix);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return Replaced::Refused;
  bool ok = true;
  if (exists) {
    // open() applies the umask; the old file's bits are what the user chose. The owner carries
    // over where we may set it (as root), as far as the file system allows.
    if (::geteuid() == 0 && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Not worth refusing the write for: the file stays readable and writable by root.
    }
    ok = ::fchmod(fd, mode) == 0;
  }
  ok = ok && WriteAll(fd, contents);
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  // Checked again at the last moment: the flush may have taken a while on a slow disk.
  if (ok && seen && StampAt(p) != *seen) {
    ::unlink(temp.c_str());
    return Replaced::ChangedMeanwhile;
  }
  ok = ok && ::rename(temp.c_str(), p.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return Replaced::Refused;
  }
  SyncFolder(folder);
  return Replaced::Done;
#endif
}

}  // namespace

bool ReplaceFileAtomically(const fs::path& p, std::string_view contents) {
  return Replace(p, contents, nullptr) == Replaced::Done;
}

Replaced ReplaceFileIfUnchanged(const fs::path& p, std::string_view contents,
                                const FileStamp& seen) {
  return Replace(p, contents, &seen);
}

}  // namespace score
