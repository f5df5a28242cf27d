#include "score/ini_location.h"

#include <optional>
#include <string>
#include <system_error>

#include "desktop/utf8_path.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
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
  IniLocation at{beside, beside};
  if (beside.empty() || MayWriteIn(beside.has_parent_path() ? beside.parent_path() : fs::path())) {
    return at;
  }
  const std::optional<fs::path> folder = UserDataFolder(sys);
  if (!folder) {
    at.write.clear();
    return at;
  }
  at.write = *folder / desktop::PathFromUtf8(app.exeName + ".ini");
  std::error_code ec;
  if (fs::symlink_status(at.write, ec).type() != fs::file_type::not_found) at.read = at.write;
  return at;
}

}  // namespace score
