#pragma once
// UTF-8 texts as file-system paths.
#include <filesystem>
#include <string_view>

namespace desktop {

// A UTF-8 text as a path on every platform. Going through std::u8string keeps MinGW from reading
// the bytes in the ANSI code page. A text that is not valid UTF-8 where the platform must convert
// it gives an empty path, which names no file.
std::filesystem::path PathFromUtf8(std::string_view utf8);

}  // namespace desktop
