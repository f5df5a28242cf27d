#pragma once
// The settings file, taskmole.ini (named after the program), where score/ini_location.h finds
// it: the player's own in the player's data folder once it exists, else beside the program where
// its folder may be written, else the player's own, made at the first save. Its text is in the
// ANSI code page. Copies of the game running at once take turns at it under a lock,
// and each change is one read and one replacement of the whole file.
#include <functional>
#include <string>
#include <string_view>

#include "desktop/platform.h"

namespace score {

// How long a save waits for another copy to finish with the file before it gives up and is
// refused. Nothing else runs meanwhile: no input may reach a menu or a save half done. Reads
// take no lock (every save replaces the file whole, so a read finds one whole table).
inline constexpr int kLockWaitMs = 10000;

// How often a save starts again when the file changed between its read and its rename (another
// program edited it without the lock), before it is refused.
inline constexpr int kSaveTries = 3;

// The file's text in memory. A read gives at most 510 bytes of a value in the ANSI code page,
// up to a NUL, without spaces at either end; "" when the section or the key is missing or the
// value is empty.
class IniText {
 public:
  explicit IniText(std::string bytes = {}) : bytes_(std::move(bytes)) {}
  std::string Read(std::string_view section, std::string_view key) const;
  void Write(std::string_view section, std::string_view key, std::string_view value);
  // Writes the value of key `from` as key `to`, as a read gives it (at most 510 bytes, up to a
  // NUL, without spaces at either end) but byte for byte: its text never passes through the
  // code page, which may not hold it (a name the Linux build wrote in UTF-8, read in code page
  // 932, would lose bytes on the way back).
  void Copy(std::string_view section, std::string_view from, std::string_view to);
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// The whole file, read once; empty when it is missing or cannot be read (one that is no regular
// file, too large, or UTF-16, which this program cannot edit).
IniText ReadIniText();

// How a change went: saved (or nothing to save), or refused, with why in a few words.
struct SaveResult {
  bool saved = false;
  const char* why = "";  // "" when saved
  explicit operator bool() const { return saved; }
};

// One change of the file as one transaction: under the lock the file is read, `change` edits the
// text, and the file is replaced once when the text changed, only if it is still the file read
// (else it is read and changed again, kSaveTries times in all). Saved when the change is saved
// or changed nothing; refused when the file could not be read, the lock was not had, or the
// write was refused or failed, the file then as it was. `change` may run several times, and
// only its last run counts: where the player's own folder is not made yet, a first run on the
// table beside the program decides whether there is anything to save, so that a change that
// saves nothing makes no folder.
SaveResult UpdateIni(const std::function<void(IniText&)>& change);

// What a read returns after value is written: the text up to a line break or NUL, at most 510
// bytes of it, without spaces at either end.
std::string ValueAsRead(std::string_view value);

}  // namespace score
