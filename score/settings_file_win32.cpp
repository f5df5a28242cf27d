// The settings file of score/settings_file.h with Win32 calls: no link is followed, and MoveFileEx
// puts the new file in the old one's place, with the old one's access list.
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <iterator>
#include <string>
#include <vector>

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

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The name the system gives an open file, its links resolved; empty when it will not say.
std::wstring FinalName(HANDLE h) {
  std::wstring name(MAX_PATH, L'\0');
  DWORD n = GetFinalPathNameByHandleW(h, name.data(), static_cast<DWORD>(name.size()), 0);
  if (n >= name.size()) {
    name.resize(n + 1);
    n = GetFinalPathNameByHandleW(h, name.data(), static_cast<DWORD>(name.size()), 0);
  }
  if (n == 0 || n >= name.size()) return {};
  name.resize(n);
  return name;
}

// Whether `h`, opened by the name `p`, is the file of that name in its folder and not one a link
// there leads to. Wine shows a program a Unix link to a file as that file, attributes and all, and
// opens what it points at whatever the flags say; only the final name tells. A link of the
// folder's own is resolved alike on both sides.
bool IsItself(HANDLE h, const fs::path& p) {
  HANDLE folder = CreateFileW(FolderOf(p).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return false;
  std::wstring expected = FinalName(folder);
  CloseHandle(folder);
  const std::wstring actual = FinalName(h);
  if (expected.empty() || actual.empty()) return false;
  if (expected.back() != L'\\') expected += L'\\';
  expected += p.filename().native();
  return CompareStringOrdinal(expected.c_str(), static_cast<int>(expected.size()), actual.c_str(),
                              static_cast<int>(actual.size()), TRUE) == CSTR_EQUAL;
}

// Whether what is at `p` is no link, as far as the system lets a program see: for a path with
// nothing there, true.
bool IsNoLink(const fs::path& p) {
  HANDLE h = CreateFileW(p.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND;
  }
  const bool itself = IsItself(h, p);
  CloseHandle(h);
  return itself;
}

// The access list of the file at `p` in a security descriptor, for a file that replaces it:
// empty when there is none to be had (no file, a file system without them). The right to run it
// is left out, which a settings file never needs and Wine would give as the Unix execute bits.
std::vector<unsigned char> AccessListOf(const fs::path& p) {
  using QuerySecurity =
      LONG(WINAPI*)(HANDLE, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR, ULONG, PULONG);
  // ntdll's own, for the program needs no advapi32 otherwise.
  const auto query = reinterpret_cast<QuerySecurity>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySecurityObject")));
  if (query == nullptr) return {};
  HANDLE h = CreateFileW(p.c_str(), READ_CONTROL, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  std::vector<unsigned char> sd(512);
  ULONG needed = 0;
  LONG status =
      query(h, DACL_SECURITY_INFORMATION, sd.data(), static_cast<ULONG>(sd.size()), &needed);
  if (status != 0 && needed > sd.size()) {
    sd.resize(needed);
    status = query(h, DACL_SECURITY_INFORMATION, sd.data(), static_cast<ULONG>(sd.size()), &needed);
  }
  CloseHandle(h);
  if (status != 0 || sd.size() < sizeof(SECURITY_DESCRIPTOR_RELATIVE)) return {};
  auto* head = reinterpret_cast<SECURITY_DESCRIPTOR_RELATIVE*>(sd.data());
  if ((head->Control & SE_SELF_RELATIVE) == 0 || (head->Control & SE_DACL_PRESENT) == 0 ||
      head->Dacl == 0 || head->Dacl + sizeof(ACL) > sd.size()) {
    return {};
  }
  auto* acl = reinterpret_cast<ACL*>(sd.data() + head->Dacl);
  std::size_t at = head->Dacl + sizeof(ACL);
  for (WORD i = 0; i < acl->AceCount && at + sizeof(ACCESS_ALLOWED_ACE) <= sd.size(); ++i) {
    auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(sd.data() + at);
    if (ace->Header.AceSize == 0) return {};
    if (ace->Header.AceType == ACCESS_ALLOWED_ACE_TYPE) ace->Mask &= ~DWORD{FILE_EXECUTE};
    at += ace->Header.AceSize;
  }
  return sd;
}

bool IsWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// Under Wine a new file's group bits are its owner entry's whenever that owner is the user, so a
// 0600 file would come back 0640 under umask 022. Named for another owner (here the system), the
// user's entry gives the user bits alone. Wine keeps no owner once the file is closed: the file
// stays the player's, with no group bits. Real Windows would keep the owner, so there the
// descriptor is left as it is.
void NameAnotherOwnerUnderWine(std::vector<unsigned char>& sd) {
  if (sd.empty() || !IsWine()) return;
  static const unsigned char kSystem[] = {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0};  // S-1-5-18
  sd.resize((sd.size() + 3) & ~std::size_t{3});
  const auto at = static_cast<DWORD>(sd.size());
  sd.insert(sd.end(), std::begin(kSystem), std::end(kSystem));
  reinterpret_cast<SECURITY_DESCRIPTOR_RELATIVE*>(sd.data())->Owner = at;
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
  if ((*attrs &
       (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return out;
  }
  const int fd = _wopen(p.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return out;
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  // The file opened, not one a link put there since leads to.
  if (!IsItself(h, p)) {
    _close(fd);
    return out;
  }
  out.stamp = StampOfHandle(h);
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
  if (!attrs) return p;
  // This program makes no link, and cannot tell who made one: a link, junction or other reparse
  // point, or a Unix link that Wine shows as a plain file, may have been planted in a shared
  // folder by another user, towards a private file of the player's.
  if ((*attrs & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || !IsNoLink(p)) return std::nullopt;
  return p;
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
  // Only a plain file is replaced: not a folder, not a link of any kind (none is followed), and
  // not one marked read-only (MoveFileEx would refuse it too, but say so before writing).
  if (attrs && ((*attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT |
                           FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_READONLY)) != 0 ||
                !IsNoLink(p))) {
    return Replaced::Refused;
  }
  // The new file gets the old one's access list, so that it is no more readable than the file it
  // replaces: made as new it would get the folder's (under Wine the umask's mode, 0644).
  std::vector<unsigned char> access = attrs ? AccessListOf(p) : std::vector<unsigned char>{};
  std::vector<unsigned char> owned = access;
  NameAnotherOwnerUnderWine(owned);
  fs::path temp;
  const int fd = CreateTemporary(folder, prefix, temp, [&access, &owned](const fs::path& name) {
    SECURITY_ATTRIBUTES security{sizeof security, owned.empty() ? nullptr : owned.data(), FALSE};
    HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, &security, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_INVALID_OWNER) {
      // A Wine that checks the owner as Windows does: the old list alone, group bits and all.
      security.lpSecurityDescriptor = access.empty() ? nullptr : access.data();
      h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, &security, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                      nullptr);
    }
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD err = GetLastError();
      errno = err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS ? EEXIST : EACCES;
      return -1;
    }
    const int made = _open_osfhandle(reinterpret_cast<std::intptr_t>(h), _O_WRONLY | _O_BINARY);
    if (made < 0) CloseHandle(h);
    return made;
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
