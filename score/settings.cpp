#include "score/settings.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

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

// A value's bytes as the file holds them, cut as a read cuts them.
std::string CutAsRead(std::string value) {
  value.resize(std::min(value.size(), kMaxValueBytes));
  value.resize(std::min(value.size(), value.find('\0')));
  return TrimSpaces(std::move(value));
}

// A value as the file holds it, as a read gives it back.
std::string FromStored(std::string value) {
  value.resize(std::min(value.size(), kMaxValueBytes));
  std::string text = desktop::Sys().FromAnsi(value);
  text.resize(std::min(text.size(), text.find('\0')));
  return TrimSpaces(std::move(text));
}

// The file's text, or nullopt when it is there but is no text this program may rewrite: a
// UTF-16 or UTF-32 file would be mangled by ANSI lines written into it.
std::optional<std::string> TextOf(FileBytes file) {
  if (file.status == FileBytes::Missing) return std::string();
  if (file.status != FileBytes::Read) return std::nullopt;
  if (IsWideText(file.bytes)) return std::nullopt;
  return std::move(file.bytes);
}

// Why a file that TextOf gave nothing for is not edited.
const char* NoTextBecause(const FileBytes& file) {
  return file.status == FileBytes::Read
             ? "the file is UTF-16 or UTF-32 text, which this program cannot edit"
             : "the file is unreadable (no regular file, over 16 MiB, or a failed read)";
}

// Why the lock was not had. Mostly another copy holds it; but a lock file that could not even be
// opened says what it is, or the player would look for a copy that does not run.
const char* LockRefusedBecause(const fs::path& lockFile, const FileLock& lock) {
  if (lock.Opened()) return "another copy kept the lock";
  std::error_code ec;
  switch (fs::symlink_status(lockFile, ec).type()) {
    case fs::file_type::symlink:
      return "the lock file is a link, which is never followed";
    case fs::file_type::directory:
      return "the lock file is a folder";
    case fs::file_type::regular:
      return "the lock file may be neither read nor written by this user";
    case fs::file_type::not_found:
      return "the lock file could not be made";
    default:
      return "the lock file is no regular file (a socket, a pipe or a device)";
  }
}

fs::path LockFileOf(const fs::path& target) {
  fs::path lock = target;
  lock += ".lock";
  return lock;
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

void IniText::Copy(std::string_view section, std::string_view from, std::string_view to) {
  desktop::Platform& sys = desktop::Sys();
  const std::string ansiSection = sys.ToAnsi(section);
  const std::optional<std::string> value = ProfileRead(bytes_, ansiSection, sys.ToAnsi(from));
  bytes_ = ProfileWrite(bytes_, ansiSection, sys.ToAnsi(to), value ? CutAsRead(*value) : "",
                        NewlineOf(bytes_));
}

IniText ReadIniText() {
  const IniLocation at = FindIni(desktop::Sys());
  if (at.read.empty()) return IniText();
  return IniText(TextOf(ReadFileBytes(at.read)).value_or(""));
}

SaveResult UpdateIni(const std::function<void(IniText&)>& change) {
  const auto refused = [](const char* why) { return SaveResult{false, why}; };
  const IniLocation at = FindIni(desktop::Sys());
  if (at.write.empty()) return refused(at.why);
  const std::optional<fs::path> target = FinalTarget(at.write);
  if (!target) return refused("a loop of links, or a link of another user's");
  // Nothing is made beside a device, a pipe or a folder, not even the lock file.
  if (IsNoPlainFile(*target)) return refused("no regular file");
  const fs::path folder = target->has_parent_path() ? target->parent_path() : fs::path(".");
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    // Only the player's own folder is made, and only for a change that saves something.
    if (at.read == at.write) return refused("no folder to save in");
    const std::optional<std::string> beside = TextOf(ReadFileBytes(at.read));
    if (!beside) return refused("the table beside the program is unreadable");
    if (!Changed(*beside, change)) return SaveResult{true};
    fs::create_directories(folder, ec);
    if (ec) return refused("the player's folder could not be made");
  }

  const fs::path lockFile = LockFileOf(*target);
  const FileLock lock(lockFile, kLockWaitMs, nullptr, true);
  if (!lock.Held()) return refused(LockRefusedBecause(lockFile, lock));
  RemoveStaleTemporaries(*target);
  for (int attempt = 0; attempt < kSaveTries; ++attempt) {
    // The player's own file once it exists, else the table beside the program, copied over.
    const bool own = Exists(at.write);
    FileBytes file = ReadFileBytes(own ? at.write : at.read);
    const FileStamp seen = own ? file.stamp : FileStamp{};
    const char* why = NoTextBecause(file);
    const std::optional<std::string> text = TextOf(std::move(file));
    if (!text) return refused(why);
    const std::optional<std::string> updated = Changed(*text, change);
    if (!updated) return SaveResult{true};
    // The NULs a damaged 8-bit file holds may meet the new line's brackets and line break as
    // wide units: such a file would never be read as a table again, as a file past the size
    // limit would not.
    if (IsWideText(*updated)) return refused("the change would leave a file read as UTF-16 text");
    switch (ReplaceFileIfUnchanged(*target, *updated, seen)) {
      case Replaced::Done:
        return SaveResult{true};
      case Replaced::Refused:
        return refused("the write was refused or failed");
      case Replaced::ChangedMeanwhile:
        break;
    }
  }
  return refused("the file kept changing under the save");
}

std::string ValueAsRead(std::string_view value) {
  IniText ini;
  ini.Write("S", "K", value);
  return ini.Read("S", "K");
}

}  // namespace score
