#include "score/settings_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <system_error>

#include "score/settings_file_platform.h"

namespace score {

namespace fs = std::filesystem;
using namespace settings_file_detail;

namespace {

// A random-looking tail for a temporary name: other copies of the game make theirs at the same
// moment, so the process, the time and a counter all go in.
std::string RandomTail() {
  static std::atomic<std::uint64_t> counter{0};
  const std::uint64_t pid = ProcessId();
  std::uint64_t x = static_cast<std::uint64_t>(
                        std::chrono::high_resolution_clock::now().time_since_epoch().count()) ^
                    (pid << 40) ^ (++counter * 0x9E3779B97F4A7C15ull);
  // splitmix64: every bit of the input moves every bit of the name.
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz012345";
  std::string tail;
  for (std::size_t i = 0; i < kTemporaryTail; ++i, x >>= 5)
    tail += kDigits[x & 31];
  return tail;
}

bool IsTemporaryOf(const fs::path& prefix, const fs::path& name) {
  const fs::path::string_type& start = prefix.native();
  const fs::path::string_type& text = name.native();
  return text.size() == start.size() + kTemporaryTail && text.compare(0, start.size(), start) == 0;
}

fs::path TemporaryName(const fs::path& prefix) {
  fs::path name = prefix;
  name += RandomTail();
  return name;
}

}  // namespace

namespace settings_file_detail {

fs::path FolderOf(const fs::path& p) {
  return p.has_parent_path() ? p.parent_path() : fs::path(".");
}

int CreateTemporary(const fs::path& folder, const fs::path& prefix, fs::path& temp,
                    const std::function<int(const fs::path&)>& openNew) {
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = folder / TemporaryName(prefix);
    fd = openNew(temp);
    if (fd < 0 && errno != EEXIST) break;
  }
  return fd;
}

}  // namespace settings_file_detail

fs::path TemporaryPrefix(const fs::path& p) {
  fs::path prefix = p.filename();
  prefix += ".new-";
  return prefix;
}

void RemoveStaleTemporaries(const fs::path& p) {
  const fs::path prefix = TemporaryPrefix(p);
  std::error_code ec;
  for (fs::directory_iterator it(FolderOf(p), ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& entry = it->path();
    std::error_code kind;
    // A folder of that name is not ours to remove; a file or link is (a link, not its target).
    if (IsTemporaryOf(prefix, entry.filename()) &&
        !fs::is_directory(fs::symlink_status(entry, kind))) {
      fs::remove(entry, kind);
    }
  }
}

namespace {

// Both replacements: `seen`, when given, is what the file must still be.
Replaced Replace(const fs::path& p, std::string_view contents, const FileStamp* seen) {
  if (p.empty() || !p.has_filename() || contents.size() > kMaxSettingsBytes) {
    return Replaced::Refused;
  }
  const fs::path folder = FolderOf(p);
  const fs::path prefix = TemporaryPrefix(p);
  return ReplaceOnDisk(p, folder, prefix, contents, seen);
}

}  // namespace

bool ReplaceFileAtomically(const fs::path& p, std::string_view contents) {
  return Replace(p, contents, nullptr) == Replaced::Done;
}

Replaced ReplaceFileIfUnchanged(const fs::path& p, std::string_view contents,
                                const FileStamp& seen) {
  return Replace(p, contents, &seen);
}

}  // namespace score
