// The settings file of score/settings_file.h with POSIX calls: links followed by hand, only ours
// and root's, and the rename made durable by a flush of the folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "score/settings_file.h"
#include "score/settings_file_platform.h"

namespace score {

namespace fs = std::filesystem;
using namespace settings_file_detail;

namespace {

// POSIX allows 40 links in one look-up; more is a loop.
constexpr int kMaxLinkHops = 40;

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
  stamp.changedNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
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

}  // namespace

FileBytes ReadFileBytes(const fs::path& p) {
  FileBytes out;
  if (p.empty()) return out;
  std::string& bytes = out.bytes;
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
  out.status = FileBytes::Read;
  return out;
}

std::optional<fs::path> FinalTarget(const fs::path& p) {
  if (p.empty()) return std::nullopt;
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
}

bool IsNoPlainFile(const fs::path& p) {
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) return errno != ENOENT;
  return !S_ISREG(st.st_mode);
}

namespace settings_file_detail {

std::uint64_t ProcessId() {
  return static_cast<std::uint64_t>(::getpid());
}

Replaced ReplaceOnDisk(const fs::path& p, const fs::path& folder, const fs::path& prefix,
                       std::string_view contents, const FileStamp* seen) {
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
  const int fd = CreateTemporary(folder, prefix, temp, [mode](const fs::path& name) {
    return ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  });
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
}

}  // namespace settings_file_detail

}  // namespace score
