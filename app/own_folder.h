#pragma once
// The folder of the running program's own file, as the kernel knows it (POSIX).
#include <filesystem>

namespace app {

// Empty where it cannot be read.
std::filesystem::path OwnFolder();

}  // namespace app
