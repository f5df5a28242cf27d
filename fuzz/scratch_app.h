#pragma once
// The program as the fuzzers see it: the in-memory desktop with the app's folder in a scratch
// folder of its own (in memory, under /dev/shm, where there is one), so that each input starts
// from a settings file of its choosing at little cost.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/fake/fake_desktop.h"

namespace fuzz {

class ScratchApp {
 public:
  // The one of this process, made on first use and removed at exit.
  static ScratchApp& Get();

  ScratchApp(const ScratchApp&) = delete;
  ScratchApp& operator=(const ScratchApp&) = delete;
  ~ScratchApp();

  const std::filesystem::path& Folder() const { return folder_; }
  // Puts the settings file in place with these bytes, or removes it.
  void SetFile(const std::optional<std::string>& bytes);
  // The settings file's bytes; nullopt when there is none.
  std::optional<std::string> File() const;

 private:
  ScratchApp();
  std::filesystem::path folder_;
  std::filesystem::path ini_;
  desktop::fake::FakeDesktop fake_;
};

// Checks an invariant; on failure says which, with the texts involved, and aborts so that the
// fuzzer keeps the input.
#define FUZZ_CHECK(cond, ...)                                            \
  do {                                                                   \
    if (!(cond)) ::fuzz::Fail(#cond, __FILE__, __LINE__, {__VA_ARGS__}); \
  } while (0)

struct Shown {
  const char* label;
  std::string_view text;
};
[[noreturn]] void Fail(const char* what, const char* file, int line,
                       std::initializer_list<Shown> shown);

}  // namespace fuzz
