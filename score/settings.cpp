#include "score/settings.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "desktop/atomic_file.h"
#include "score/profile_text.h"

namespace score {

namespace {

// The read buffer holds 511 characters with the terminating NUL.
constexpr std::size_t kMaxValueBytes = 510;

#ifdef _WIN32
constexpr std::string_view kPlatformNewline = "\r\n";
#else
constexpr std::string_view kPlatformNewline = "\n";
#endif

std::filesystem::path IniFile() {
  return desktop::PathFromUtf8(IniPath(desktop::Sys().App()));
}

// The line ending of the file's first line, so that added lines match the ones already there.
std::string_view NewlineOf(std::string_view file) {
  const std::size_t at = file.find_first_of("\r\n");
  if (at == std::string_view::npos) {
    return kPlatformNewline;
  }
  if (file[at] == '\n') {
    return "\n";
  }
  return at + 1 < file.size() && file[at + 1] == '\n' ? "\r\n" : "\r";
}

std::string TrimSpaces(std::string s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) {
    return {};
  }
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// A value as the file holds it, as a read gives it back.
std::string FromStored(std::string value) {
  value.resize(std::min(value.size(), kMaxValueBytes));
  std::string text = desktop::Sys().FromAnsi(value);
  text.resize(std::min(text.size(), text.find('\0')));
  return TrimSpaces(std::move(text));
}

}  // namespace

std::string IniPath(const desktop::AppInfo& app) {
  std::string path = app.folder;
  if (!path.empty() && path.back() != app.separator) {
    path += app.separator;
  }
  return path + app.exeName + ".ini";
}

std::string ReadIni(std::string_view section, std::string_view key) {
  desktop::Platform& sys = desktop::Sys();
  const std::optional<std::string> file = desktop::ReadFileBytes(IniFile());
  if (!file) {
    return {};
  }
  std::optional<std::string> value = ProfileRead(*file, sys.ToAnsi(section), sys.ToAnsi(key));
  if (!value) {
    return {};
  }
  return FromStored(std::move(*value));
}

std::string ValueAsRead(std::string_view value) {
  const std::string file = ProfileWrite("", "S", "K", desktop::Sys().ToAnsi(value), "\n");
  return FromStored(ProfileRead(file, "S", "K").value_or(""));
}

void WriteIni(std::string_view section, std::string_view key, std::string_view value) {
  WriteIniEntries(section, {{std::string(key), std::string(value)}});
}

void WriteIniEntries(std::string_view section, const IniEntries& entries) {
  desktop::Platform& sys = desktop::Sys();
  const std::filesystem::path path = IniFile();
  std::optional<std::string> file = desktop::ReadFileBytes(path);
  if (!file) {
    // Start a new file only where there is none: one that is there but cannot be read must not
    // be replaced by a file holding these keys alone.
    std::error_code ec;
    if (path.empty() ||
        std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found) {
      return;
    }
    file.emplace();
  }
  const std::string ansiSection = sys.ToAnsi(section);
  std::string updated = *file;
  for (const auto& [key, value] : entries) {
    updated =
        ProfileWrite(updated, ansiSection, sys.ToAnsi(key), sys.ToAnsi(value), NewlineOf(updated));
  }
  if (updated == *file) {
    return;  // nothing to change: leave the file alone
  }
  desktop::ReplaceFileAtomically(path, updated);
}

}  // namespace score
