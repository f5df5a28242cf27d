#include "score/settings.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "runtime/runtime.h"
#include "score/file_lock.h"
#include "score/ini_location.h"
#include "score/profile_text.h"
#include "score/settings_file.h"

namespace score {

namespace fs = std::filesystem;

namespace {

// The read buffer holds 511 characters with the terminating NUL.
constexpr std::size_t kMaxValueBytes = 510;

#ifdef _WIN32
constexpr std::string_view kPlatformNewline = "\r\n";
#else
constexpr std::string_view kPlatformNewline = "\n";
#endif

// The line ending of the file's first line, so that added lines match the ones already there.
std::string_view NewlineOf(std::string_view file) {
  const std::size_t at = file.find_first_of("\r\n");
  if (at == std::string_view::npos) return kPlatformNewline;
  if (file[at] == '\n') return "\n";
  return at + 1 < file.size() && file[at + 1] == '\n' ? "\r\n" : "\r";
}

std::string TrimSpaces(std::string s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// A value as the file holds it, as a read gives it back.
std::string FromStored(std::string value) {
  value.resize(std::min(value.size(), kMaxValueBytes));
  std::string text = desktop::Sys().FromAnsi(value);
  text.resize(std::min(text.size(), text.find('\0')));
  return TrimSpaces(std::move(text));
}

// The file's text, or nullopt when it is there but is no text this program may rewrite: a
// UTF-16 file would be mangled by ANSI lines written into it.
std::optional<std::string> TextOf(FileBytes file) {
  if (file.status == FileBytes::Missing) return std::string();
  if (file.status != FileBytes::Read) return std::nullopt;
  const std::string_view b = file.bytes;
  if (b.starts_with("\xFF\xFE") || b.starts_with("\xFE\xFF")) return std::nullopt;
  return std::move(file.bytes);
}

fs::path LockFileOf(const fs::path& target) {
  fs::path lock = target;
  lock += ".lock";
  return lock;
}

FileLock Lock(const fs::path& target, bool create) {
  // The windows keep painting while another copy finishes.
  return FileLock(
      LockFileOf(target), kLockWaitMs, [] { desktop::DoEvents(); }, create);
}

bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found;
}

// Runs change on a copy of text; the changed text, or nullopt when it stays the same.
std::optional<std::string> Changed(const std::string& text,
                                   const std::function<void(IniText&)>& change) {
  IniText ini(text);
  change(ini);
  if (ini.Bytes() == text) return std::nullopt;
  return ini.Bytes();
}

}  // namespace

std::string IniPath(const desktop::AppInfo& app) {
  std::string path = app.folder;
  if (!path.empty() && path.back() != app.separator) path += app.separator;
  return path + app.exeName + ".ini";
}

std::string IniText::Read(std::string_view section, std::string_view key) const {
  desktop::Platform& sys = desktop::Sys();
  std::optional<std::string> value = ProfileRead(bytes_, sys.ToAnsi(section), sys.ToAnsi(key));
  if (!value) return {};
  return FromStored(std::move(*value));
}

void IniText::Write(std::string_view section, std::string_view key, std::string_view value) {
  desktop::Platform& sys = desktop::Sys();
  bytes_ = ProfileWrite(bytes_, sys.ToAnsi(section), sys.ToAnsi(key), sys.ToAnsi(value),
                        NewlineOf(bytes_));
}

IniText ReadIniText() {
  const IniLocation at = FindIni(desktop::Sys());
  if (at.read.empty()) return IniText();
  // No lock file is made for a mere read, and a read goes ahead without the lock.
  std::optional<FileLock> lock;
  if (const std::optional<fs::path> target = FinalTarget(at.read); target && Exists(*target)) {
    lock.emplace(
        LockFileOf(*target), kLockWaitMs, [] { desktop::DoEvents(); }, false);
  }
  return IniText(TextOf(ReadFileBytes(at.read)).value_or(""));
}

bool UpdateIni(const std::function<void(IniText&)>& change) {
  const IniLocation at = FindIni(desktop::Sys());
  if (at.write.empty()) return false;
  const std::optional<fs::path> target = FinalTarget(at.write);
  if (!target) return false;
  const fs::path folder = target->has_parent_path() ? target->parent_path() : fs::path(".");
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    // Only the player's own folder is made, and only for a change that saves something.
    if (at.read == at.write) return false;
    const std::optional<std::string> beside = TextOf(ReadFileBytes(at.read));
    if (!beside) return false;
    if (!Changed(*beside, change)) return true;
    fs::create_directories(folder, ec);
    if (ec) return false;
  }

  const FileLock lock = Lock(*target, true);
  if (!lock.Held()) return false;
  RemoveStaleTemporaries(*target);
  // The player's own file once it exists, else the table beside the program, copied over.
  const fs::path source = Exists(at.write) ? at.write : at.read;
  const std::optional<std::string> text = TextOf(ReadFileBytes(source));
  if (!text) return false;
  const std::optional<std::string> updated = Changed(*text, change);
  if (!updated) return true;
  return ReplaceFileAtomically(*target, *updated);
}

std::string ReadIni(std::string_view section, std::string_view key) {
  return ReadIniText().Read(section, key);
}

std::string ValueAsRead(std::string_view value) {
  IniText ini;
  ini.Write("S", "K", value);
  return ini.Read("S", "K");
}

bool WriteIni(std::string_view section, std::string_view key, std::string_view value) {
  return UpdateIni([&](IniText& ini) { ini.Write(section, key, value); });
}

}  // namespace score
