#pragma once
// The language the user reads Windows in.
#include <string>

namespace desktop::win32 {

// The user's interface language, its ISO 639 code ("ja", "en"); empty under Wine where the
// process's locale names no language (C, POSIX, none), which Wine reports as English.
std::string UserInterfaceLanguage();

}  // namespace desktop::win32
