#include "desktop/win32/win32_language.h"

#include "desktop/win32/win32_system.h"
#include "texts/language.h"

namespace desktop::win32 {

namespace {

bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace

std::string UserInterfaceLanguage() {
  // Wine takes the language from the locale variables it was started with, as a C library
  // does, and passes them on to the program.
  if (UnderWine() && texts::NamesNoLanguage(texts::MessagesLocale(texts::EnvironmentLocale())))
    return {};
  const LCID locale = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
  wchar_t code[16] = {};
  const int length = GetLocaleInfoW(locale, LOCALE_SISO639LANGNAME, code, 16);
  std::string out;
  for (int i = 0; i + 1 < length; ++i)
    out += static_cast<char>(code[i]);  // ISO 639 codes are ASCII letters
  return out;
}

}  // namespace desktop::win32
