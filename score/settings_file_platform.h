#pragma once
// The settings file's platform half, one implementation each for POSIX and Win32
// (settings_file_posix.cpp, settings_file_win32.cpp), and what the portable part in
// settings_file.cpp lends it. Each half also defines ReadFileBytes, FinalTarget and IsNoPlainFile
// of score/settings_file.h.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

namespace score {

// Of score/settings_file.h, not included here: settings_file.cpp includes this header, and two
// units may not include each other's headers (tools/check-layers.sh).
struct FileStamp;
enum class Replaced;

namespace settings_file_detail {

// The platform's half.
std::uint64_t ProcessId();
// Both replacements, once the path and the size have passed: `seen`, when given, is what the file
// must still be; `folder` is FolderOf(p), `prefix` TemporaryPrefix(p).
Replaced ReplaceOnDisk(const std::filesystem::path& p, const std::filesystem::path& folder,
                       const std::filesystem::path& prefix, std::string_view contents,
                       const FileStamp* seen);

// The portable part's, which the platform's half uses too.
std::filesystem::path FolderOf(const std::filesystem::path& p);
// A new temporary file in `folder` of a name of its own after `prefix`, made with `openNew`, which
// fails with EEXIST where the name is taken (up to 100 names are tried): its descriptor, and its
// name in `temp`; -1 when none could be made.
int CreateTemporary(const std::filesystem::path& folder, const std::filesystem::path& prefix,
                    std::filesystem::path& temp,
                    const std::function<int(const std::filesystem::path&)>& openNew);

}  // namespace settings_file_detail

}  // namespace score
