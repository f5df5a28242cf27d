#pragma once
// A fresh, empty folder for one test, removed with everything in it afterwards.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#ifndef _WIN32
#include <stdlib.h>
#endif

namespace testing_support {

// The line break of a settings file the program writes afresh: the system's own.
#ifdef _WIN32
constexpr const char* kNewline = "\r\n";
#else
constexpr const char* kNewline = "\n";
#endif

class TempFolder {
 public:
  TempFolder() {
    namespace fs = std::filesystem;
#ifdef _WIN32
    static int counter = 0;
    const auto stamp = std::to_string(fs::file_time_type::clock::now().time_since_epoch().count());
    path_ =
        fs::temp_directory_path() / ("taskmole-test-" + stamp + "-" + std::to_string(++counter));
    fs::create_directories(path_);
#else
    std::string name = (fs::temp_directory_path() / "taskmole-test-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("no temporary folder");
    path_ = name;
#endif
  }
  ~TempFolder() {
    // Tests make files and folders read-only; give them back before removing.
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const {
    return path_;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace testing_support
