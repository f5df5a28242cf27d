#pragma once
// Text at the Windows boundary: our strings are UTF-8, the W functions take UTF-16.
#include <string>
#include <string_view>

namespace desktop::win32 {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);
// The system's ANSI code page, as the settings file is written in it.
std::string AnsiFromUtf8(std::string_view utf8);
std::string Utf8FromAnsi(std::string_view ansi);

}  // namespace desktop::win32
