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
// UTF-16 file would be mangled by ANSI lines written into it.
std::optional<std::string> TextOf(FileBytes file) {
  if (file.status == FileBytes::Missing) return std::string();
  if (file.status != FileBytes::Read) return std::nullopt;
  if (IsUtf16(file.bytes)) return std::nullopt;
  return std::move(file.bytes);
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
  if (at.write.empty()) return refused("nowhere to save");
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

  const FileLock lock(LockFileOf(*target), kLockWaitMs, nullptr, true);
  if (!lock.Held()) return refused("another copy kept the lock");
  RemoveStaleTemporaries(*target);
  for (int attempt = 0; attempt < kSaveTries; ++attempt) {
    // The player's own file once it exists, else the table beside the program, copied over.
    const bool own = Exists(at.write);
    FileBytes file = ReadFileBytes(own ? at.write : at.read);
    const FileStamp seen = own ? file.stamp : FileStamp{};
    const std::optional<std::string> text = TextOf(std::move(file));
    if (!text) return refused("the file is unreadable (no text file, too large, or UTF-16)");
    const std::optional<std::string> updated = Changed(*text, change);
    if (!updated) return SaveResult{true};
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
