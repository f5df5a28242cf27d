/*
 * Converts text between UTF-8, UTF-16 and the system's ANSI code page. Both helpers call the
 * system twice, first to measure and then to fill a string of exactly that length. The two ANSI
 * functions go through UTF-16, which every Win32 conversion has on one side.
 */
#include "desktop/win32/win32_wide.h"

#include "desktop/win32/win32_system.h"

namespace desktop::win32 {

namespace {

std::wstring ToWide(UINT codePage, std::string_view text) {
  // The system call treats a length of 0 as an error, so empty text is answered here.
  if (text.empty()) return {};
  // With an explicit length no terminator is counted: the two UTF-8 bytes of "é" give n = 1. A
  // failed call gives 0, hence an empty string.
  const int n =
      MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) {
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  }
  return out;
}

std::string FromWide(UINT codePage, std::wstring_view text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) {
    WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
  }
  return out;
}

}  // namespace

std::wstring Wide(std::string_view utf8) {
  return ToWide(CP_UTF8, utf8);
}

std::string Utf8(std::wstring_view wide) {
  return FromWide(CP_UTF8, wide);
}

std::string AnsiFromUtf8(std::string_view utf8) {
  // Characters the ANSI code page lacks are replaced, so converting back may not restore the text.
  return FromWide(CP_ACP, Wide(utf8));
}

std::string Utf8FromAnsi(std::string_view ansi) {
  return Utf8(ToWide(CP_ACP, ansi));
}

}  // namespace desktop::win32
