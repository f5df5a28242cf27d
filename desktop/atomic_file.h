#pragma once
// Whole-file reads and crash-safe whole-file replacement, for the settings file.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace desktop {

// A UTF-8 text as a path on every platform. Going through std::u8string keeps MinGW from reading
// the bytes in the ANSI code page. A text that is not valid UTF-8 where the platform must convert
// it gives an empty path, which names no file.
std::filesystem::path PathFromUtf8(std::string_view utf8);

// The bytes of a regular file; nullopt when there is none or it cannot be read. Anything else
// at the path (a folder, a pipe, a device) is not read, so it can neither block nor flood us.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& p);

// Replaces the file's contents so that a crash at any moment leaves either the old file or the
// new one: the new text goes to `p` + ".new" in the same folder, is flushed to the disk and is
// then renamed over `p`. Returns false, with the old file as it was and no ".new" left, when the
// system refuses any step, when `p` is not a regular file (a link, a folder), or when the old
// file or its folder may not be written (no write bit, read-only attribute), which a rename or
// root would get past.
// The new file keeps the old one's permission bits.
bool ReplaceFileAtomically(const std::filesystem::path& p, std::string_view contents);

}  // namespace desktop
