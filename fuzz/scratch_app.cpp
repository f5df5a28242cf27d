/*
 * Gives a process one in-memory desktop whose application folder is a fresh temporary folder on
 * disk, and ends the process when an invariant breaks. The constructor makes the folder, hands it
 * to the fake, installs the fake as the platform and only then works out the settings path, which
 * is asked of the installed platform. From then on inputs go in through SetFile and results come
 * back through File.
 */
#include "fuzz/scratch_app.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "desktop/platform.h"
#include "desktop/utf8_path.h"
#include "score/ini_location.h"
#include "score/settings.h"
#include "score/settings_file.h"

namespace fuzz {

namespace fs = std::filesystem;

namespace {

fs::path MakeFolder() {
  std::error_code ec;
  const fs::path base =
      fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string name = (base / "taskmole-fuzz-XXXXXX").string();
  // The call replaces the six X's inside name itself, so name must be writable and is the finished
  // path afterwards.
  if (::mkdtemp(name.data()) == nullptr) {
    throw std::runtime_error("no scratch folder in " + base.string());
  }
  return name;
}

// A text as a C string literal, so that a failing input can be read and replayed.
std::string Quoted(std::string_view s) {
  constexpr std::size_t kShown = 2000;
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size() && i < kShown; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      // The closing and reopening quotes end the escape, since a C hex escape swallows every hex
      // digit after it: byte 1 followed by the letter A becomes \x01""A, not \x01A. That is six
      // characters and a NUL, which fits in hex.
      std::snprintf(hex, sizeof hex, "\\x%02X\"\"", c);
      out += hex;
    }
  }
  out += '"';
  if (s.size() > kShown) out += " ... (" + std::to_string(s.size()) + " bytes)";
  return out;
}

}  // namespace

ScratchApp& ScratchApp::Get() {
  static ScratchApp app;
  return app;
}

ScratchApp::ScratchApp() : folder_(MakeFolder()) {
  fake_.SetAppFolder(folder_.string());
  fake_.SetClock({2024, 5, 6, 7, 8, 9});
  desktop::SetPlatform(&fake_);
  ini_ = desktop::PathFromUtf8(score::IniPath(desktop::Sys().App()));
}

ScratchApp::~ScratchApp() {
  // Uninstalled first, because fake_ is destroyed right after this body.
  desktop::SetPlatform(nullptr);
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

void ScratchApp::SetFile(const std::optional<std::string>& bytes) {
  std::error_code ec;
  // A file that is not there is no error here: ec is ignored.
  fs::remove(ini_, ec);
  if (bytes) {
    std::ofstream(ini_, std::ios::binary) << *bytes;
  }
}

std::optional<std::string> ScratchApp::File() const {
  score::FileBytes file = score::ReadFileBytes(ini_);
  if (file.status != score::FileBytes::Read) return std::nullopt;
  return std::move(file.bytes);
}

void Fail(const char* what, const char* file, int line, std::initializer_list<Shown> shown) {
  std::fprintf(stderr, "\n%s:%d: invariant broken: %s\n", file, line, what);
  for (const Shown& s : shown) {
    std::fprintf(stderr, "  %s = %s\n", s.label, Quoted(s.text).c_str());
  }
  std::error_code ec;
  fs::remove_all(ScratchApp::Get().Folder(), ec);  // abort runs no destructor
  std::abort();
}

}  // namespace fuzz
