/*
 * Appends one line per record to the file the environment names, looking the name up and opening
 * the file anew on each call, and turns menus into text for such records.
 */
#include "desktop/trace.h"

#include <cstdlib>
#include <fstream>

#include "desktop/utf8_path.h"

namespace desktop {

bool Tracing() {
  const char* path = std::getenv("TASKMOLE_TRACE");
  return path != nullptr && *path != '\0';
}

void Trace(std::string_view kind, std::string_view text) {
  const char* path = std::getenv("TASKMOLE_TRACE");
  if (path == nullptr || *path == '\0') return;
  std::string line(kind);
  line += '\t';
  for (char c : text) {
    if (c == '\n') {
      // Escaping keeps a text of several lines within one record.
      line += "\\n";
    } else if (c != '\r') {
      line += c;
    }
  }
  line += '\n';
  // A trace that cannot be written is no reason to stop the game.
  std::ofstream(PathFromUtf8(path), std::ios::binary | std::ios::app) << line;
}

std::string Captions(const MenuItem& menu) {
  std::string all;
  for (const MenuItem& item : menu.items) {
    if (!all.empty()) all += " | ";
    all += item.caption;
  }
  return all;
}

std::string CaptionOf(const MenuItem& menu, int id) {
  for (const MenuItem& item : menu.items) {
    // Only a leaf is matched by id; an entry with a submenu is searched through but not compared
    // itself.
    if (item.items.empty() && item.id == id) return item.caption;
    std::string inner = CaptionOf(item, id);
    if (!inner.empty()) return inner;
  }
  return "";
}

}  // namespace desktop
