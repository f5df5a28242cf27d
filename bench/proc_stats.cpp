/*
 * Finds processes by walking /proc and reads their processor time and memory from the text the
 * kernel keeps there. The two finders share one walk and differ in the test they hand it; the
 * readers take a pid and parse one file each. A file that can't be opened reads as empty text,
 * which the readers turn into nullopt.
 */
#include "bench/proc_stats.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace bench {

namespace fs = std::filesystem;

namespace {

// Copies to the end of the stream without asking for the size, as files in /proc report 0.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

template <class Match>
std::optional<pid_t> FindProcess(Match match) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    // Process folders are named by digits alone; names such as self would make stol throw.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (match(entry.path())) return static_cast<pid_t>(std::stol(name));
  }
  return std::nullopt;
}

}  // namespace

std::optional<pid_t> FindProcessIn(const std::string& folder) {
  // Wine shows the program's command line with its DOS path (Z:\tmp\...\taskmole.exe): the
  // folder's own name is in both forms.
  const std::string leaf = fs::path(folder).filename().string();
  return FindProcess([&](const fs::path& proc) {
    const std::string cmdline = ReadFile(proc / "cmdline");
    // Arguments are split by null bytes. Looking in the first alone passes over a process that
    // names the folder in a later argument.
    const std::string first = cmdline.substr(0, cmdline.find('\0'));
    return first.find(leaf) != std::string::npos;
  });
}

std::optional<pid_t> FindWineServer(const std::string& prefix) {
  struct stat st {};
  if (stat(prefix.c_str(), &st) != 0) return std::nullopt;
  char dir[64];
  // Hexadecimal without leading zeros: device 0x803 and inode 0x2a give server-803-2a.
  std::snprintf(dir, sizeof dir, "server-%llx-%llx", static_cast<unsigned long long>(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  return FindProcess([&](const fs::path& proc) {
    if (ReadFile(proc / "comm").rfind("wineserver", 0) != 0) return false;  // or wineserver32
    std::error_code ec;
    return fs::read_symlink(proc / "cwd", ec).filename() == dir;
  });
}

std::optional<double> CpuSeconds(pid_t pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  // The name in parentheses may hold spaces: the fields are counted from its closing one.
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  // Past the parenthesis and a space comes field 3, so the count starts there. Fields 14 and 15
  // are in clock ticks: at 100 a second, 250 and 50 make 3.0 s.
  std::istringstream in(stat.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && in >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  if (!in) return std::nullopt;
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::optional<long> PeakRssKb(pid_t pid) {
  std::istringstream in(ReadFile("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return std::nullopt;
}

std::optional<long> PssKb(pid_t pid) {
  std::istringstream in(ReadFile("/proc/" + std::to_string(pid) + "/smaps_rollup"));
  for (std::string line; std::getline(in, line);) {
    // Matching from the line's start with the colon keeps out SwapPss: and Pss_Anon:.
    if (line.rfind("Pss:", 0) == 0) return std::stol(line.substr(4));
  }
  return std::nullopt;
}

}  // namespace bench
