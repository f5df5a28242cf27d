#pragma once
// The program's INI file: beside the executable, named after it, text in the ANSI code page.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/platform.h"

namespace score {

// folder + name + ".ini", with the separator between them unless the folder already ends with
// it (a drive's root). An empty folder gives the bare file name, in the current folder, rather
// than a path that would start at the root.
std::string IniPath(const desktop::AppInfo& app);

// The value of key in section, read from the file afresh: at most 510 bytes of it in the ANSI
// code page, up to a NUL, without spaces at either end; "" when the file, the section or the
// key is missing or the value is empty.
std::string ReadIni(std::string_view section, std::string_view key);

// What a read returns after value is written: the text up to a line break or NUL, at most 510
// bytes of it, without spaces at either end.
std::string ValueAsRead(std::string_view value);

// Sets key in section to value, creating the file, the section and the key as needed. The file
// is replaced as a whole, so it is never left half written. A write the system refuses is lost
// without a word; the next read returns what the file holds.
void WriteIni(std::string_view section, std::string_view key, std::string_view value);

// Sets several keys of one section, in order, as one replacement of the file: a crash leaves
// all of them written or none, never a table half moved.
using IniEntries = std::vector<std::pair<std::string, std::string>>;  // key, value
void WriteIniEntries(std::string_view section, const IniEntries& entries);

}  // namespace score
