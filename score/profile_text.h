#pragma once
// The settings file's text: the private-profile (INI) format, as pure functions over its bytes.
//
// Reading follows the Windows profile functions: lines end in LF, CRLF or CR; blanks at the
// start of a line are ignored; "[name]" opens a section; "key=value" is an entry, key and value
// trimmed of spaces and tabs; section and key names compare case-insensitively (ASCII); only
// the first section of a name is searched, and in it the first entry of a key wins; lines before
// any section belong to none. Each line is read as a C string, so a NUL byte ends the line's
// text where it stands. A UTF-8 byte-order mark before the first line is skipped.
#include <optional>
#include <string>
#include <string_view>

namespace score {

// The value of key in section; nullopt when the section or the key is not there.
std::optional<std::string> ProfileRead(std::string_view file, std::string_view section,
                                       std::string_view key);

// Whether the file is UTF-16 or UTF-32 text, with or without a byte-order mark, whatever its
// letters: the format is read here byte by byte, so such a file reads as nothing and must not be
// written into. A text in an 8-bit code page (Shift-JIS, UTF-8) with a stray NUL is none.
bool IsWideText(std::string_view file);

// The file with key in section set to value. An existing entry has its line rewritten as
// <key as spelled in the file>=<value>, keeping its line ending; a missing key is added after
// the last non-blank line of its section; a missing section is added at the end with the key.
// Every other byte stays as it was; new lines end in `newline`.
std::string ProfileWrite(std::string_view file, std::string_view section, std::string_view key,
                         std::string_view value, std::string_view newline);

}  // namespace score
