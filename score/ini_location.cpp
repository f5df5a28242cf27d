#include "score/ini_location.h"

#include <deque>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

#include "desktop/utf8_path.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace score {

namespace fs = std::filesystem;

std::string IniPath(const desktop::AppInfo& app) {
  std::string path = app.folder;
  if (!path.empty() && path.back() != app.separator) path += app.separator;
  return path + app.exeName + ".ini";
}

namespace {

#ifdef _WIN32
// Windows keeps no read-only mark on folders that it heeds, and Program Files refuses a
// program that asks for no elevation: only a file made there says so. Its name is this
// process's own, so that two copies started at once never take each other's probe; the
// system removes it with its handle, even from a process that dies.
bool MayWriteIn(const fs::path& folder) {
  const fs::path dir = folder.empty() ? fs::path(".") : folder;
  const fs::path probe =
      dir / (L"taskmole-probe-" + std::to_wstring(GetCurrentProcessId()) + L".tmp");
  const HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);  // and with it the file
  return true;
}
#else
// A folder this program may write files into. Root passes access() on a folder nobody may
// write, so its write bits count as well: such a folder is read-only for everyone.
bool MayWriteIn(const fs::path& folder) {
  const fs::path dir = folder.empty() ? fs::path(".") : folder;
  struct stat st {};
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(dir.c_str(), W_OK) == 0;
}
#endif

#ifndef _WIN32
// Whether every link on the way to `folder` (an absolute path) is the player's or root's, as a
// link to the settings file itself must be: a link that another user made in a shared
// XDG_DATA_HOME would have the table and its lock made in a folder of theirs. The links are
// followed by hand, each one's owner looked at; where the path stops existing nothing is left to
// follow, and what the save makes from there on are folders of the player's own.
bool OnlyOwnLinksTo(const fs::path& folder) {
  constexpr int kMaxLinkHops = 40;  // more is a loop, as POSIX counts
  std::deque<fs::path> ahead(std::next(folder.begin()), folder.end());
  fs::path at = folder.root_path();
  for (int hops = 0; !ahead.empty();) {
    const fs::path name = ahead.front();
    ahead.pop_front();
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      at = at.parent_path();  // `at` holds no link, so its parent is its folder
      continue;
    }
    const fs::path next = at / name;
    struct stat st {};
    if (::lstat(next.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISLNK(st.st_mode)) {
      at = next;
      continue;
    }
    if ((st.st_uid != ::geteuid() && st.st_uid != 0) || ++hops > kMaxLinkHops) return false;
    std::error_code ec;
    const fs::path to = fs::read_symlink(next, ec);
    if (ec) return false;
    const fs::path within = to.relative_path();
    ahead.insert(ahead.begin(), within.begin(), within.end());
    if (to.is_absolute()) at = to.root_path();
  }
  return true;
}
#else
// The player's profile, which holds %APPDATA%, is no place other users may write.
bool OnlyOwnLinksTo(const fs::path&) {
  return true;
}
#endif

std::optional<fs::path> AbsoluteFolder(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  fs::path p = desktop::PathFromUtf8(*text);
  if (p.empty() || !p.is_absolute()) return std::nullopt;
  return p;
}

std::optional<fs::path> UserDataFolder(desktop::Platform& sys) {
#ifdef _WIN32
  // The player's roaming application data, as Windows programs keep theirs.
  if (auto data = AbsoluteFolder(sys.Environment("APPDATA"))) return *data / "taskmole";
  return std::nullopt;
#else
  if (auto data = AbsoluteFolder(sys.Environment("XDG_DATA_HOME"))) return *data / "taskmole";
  if (auto home = AbsoluteFolder(sys.Environment("HOME"))) {
    return *home / ".local" / "share" / "taskmole";
  }
  return std::nullopt;
#endif
}

}  // namespace

IniLocation FindIni(desktop::Platform& sys) {
  const desktop::AppInfo app = sys.App();
  const fs::path beside = desktop::PathFromUtf8(IniPath(app));
  std::optional<fs::path> own;
#ifdef _WIN32
  const char* noOwn = "nowhere to save (no absolute APPDATA)";
#else
  const char* noOwn = "nowhere to save (no absolute XDG_DATA_HOME or HOME)";
#endif
  if (const std::optional<fs::path> folder = UserDataFolder(sys)) {
    if (OnlyOwnLinksTo(*folder)) {
      own = *folder / desktop::PathFromUtf8(app.exeName + ".ini");
    } else {
      noOwn = "a folder link of another user's on the way to the player's folder";
    }
  }
  // Once the player's own table is made it stays the table, even where the program's folder
  // may be written again (remounted, its permissions given back): the scores saved meanwhile
  // are in the player's, not beside the program.
  std::error_code ec;
  if (own && fs::symlink_status(*own, ec).type() != fs::file_type::not_found) {
    return IniLocation{*own, *own};
  }
  if (beside.empty() || MayWriteIn(beside.has_parent_path() ? beside.parent_path() : fs::path())) {
    return IniLocation{beside, beside};
  }
  if (!own) return IniLocation{beside, fs::path(), noOwn};
  return IniLocation{beside, *own};
}

}  // namespace score
