/*
 * Turns UTF-8 bytes into a path through a char8_t copy, answering a failed conversion with an
 * empty path.
 */
#include "desktop/utf8_path.h"

#include <exception>
#include <string>

namespace desktop {

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  const std::u8string text(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size());
  try {
    return std::filesystem::path(text);
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace desktop
