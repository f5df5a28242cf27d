// The settings file of score/settings_file.h with Win32 calls: the system follows links, and
// MoveFileEx puts the new file in the old one's place.
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>

#include "score/settings_file.h"
#include "score/settings_file_platform.h"

namespace score {

namespace fs = std::filesystem;
using namespace settings_file_detail;

namespace {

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
  // The change time, which an edit that puts the modification time back still moves.
  FILE_BASIC_INFO basic{};
  if (GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic) != 0) {
    stamp.changedNs = basic.ChangeTime.QuadPart;
  }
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

}  // namespace

FileBytes ReadFileBytes(const fs::path& p) {
  FileBytes out;
  if (p.empty()) return out;
  std::string& bytes = out.bytes;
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
  out.status = FileBytes::Read;
  return out;
}

std::optional<fs::path> FinalTarget(const fs::path& p) {
  if (p.empty()) return std::nullopt;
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
}

bool IsNoPlainFile(const fs::path& p) {
  bool failed = false;
  const auto attrs = Attributes(p, failed);
  if (failed) return true;
  return attrs && (*attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE |
                             FILE_ATTRIBUTE_REPARSE_POINT)) != 0;
}

namespace settings_file_detail {

std::uint64_t ProcessId() {
  return static_cast<std::uint64_t>(_getpid());
}

Replaced ReplaceOnDisk(const fs::path& p, const fs::path& folder, const fs::path& prefix,
                       std::string_view contents, const FileStamp* seen) {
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
  const int fd = CreateTemporary(folder, prefix, temp, [](const fs::path& name) {
    return _wopen(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
  });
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
}

}  // namespace settings_file_detail

}  // namespace score
