#include "app/own_folder.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

namespace app {

namespace {

constexpr std::string_view kGone = " (deleted)";

std::filesystem::path WithoutGoneMark(std::string path) {
  if (path.ends_with(kGone)) path.resize(path.size() - kGone.size());
  return path;
}

// The file this code is mapped from. /proc/self/exe names the same file, except when the
// program was started through the dynamic loader (ld-linux-x86-64.so.2 ./taskmole), where it
// names the loader.
std::filesystem::path MappedFile() {
  const auto here = reinterpret_cast<std::uintptr_t>(&MappedFile);
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    std::istringstream in(line);
    std::uintptr_t from = 0, to = 0;
    char dash = 0;
    std::string perms, offset, device, inode;
    if (!(in >> std::hex >> from >> dash >> to >> perms >> offset >> device >> inode)) continue;
    if (here < from || here >= to) continue;
    std::string path;
    std::getline(in >> std::ws, path);
    if (path.empty() || path.front() != '/') return {};
    return WithoutGoneMark(path);
  }
  return {};
}

}  // namespace

std::filesystem::path OwnFolder() {
  std::filesystem::path file = MappedFile();
  if (file.empty()) {
    std::error_code ec;
    file = WithoutGoneMark(std::filesystem::read_symlink("/proc/self/exe", ec).string());
  }
  return file.parent_path();
}

}  // namespace app
