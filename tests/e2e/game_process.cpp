/*
 * Runs the program under test as a child process out of its own temporary folder, where its
 * settings, data and logs gather. Construction makes the folder and copies the program in; Start
 * forks, and the child sets up its environment before it becomes the game. The launcher,
 * environment and flags are read at Start, so they must be set before it. pid_ is positive only
 * while a child is still to be reaped, which WaitForExit or the destructor does.
 */
#include "tests/e2e/game_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace e2e {

namespace fs = std::filesystem;

namespace {

// The build under test; TASKMOLE_EXE names another (the Windows build, say), and
// TASKMOLE_LAUNCHER a program that runs it ("wine").
std::string ProgramUnderTest() {
  const char* exe = std::getenv("TASKMOLE_EXE");
  // An empty TASKMOLE_EXE counts as unset.
  return exe != nullptr && *exe != '\0' ? exe : TASKMOLE_DEFAULT_EXE;
}

std::vector<std::string> Words(const char* text) {
  std::vector<std::string> words;
  std::istringstream in(text != nullptr ? text : "");
  for (std::string w; in >> w;)
    words.push_back(w);
  return words;
}

// A file that can't be opened reads as an empty string, so a log not yet written looks the same as
// an empty one.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

GameProcess::GameProcess() {
  // A writable array, because mkdtemp replaces the X's in place.
  char pattern[] = "/tmp/taskmole-e2e-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary folder");
  folder_ = pattern;
  const fs::path source = ProgramUnderTest();
  program_ = (fs::path(folder_) / source.filename()).string();
  fs::copy_file(source, program_);
  // The Linux command starts a front end's program found beside it: they come along.
  for (const char* suffix : {"-x11", "-wayland"}) {
    // For a program named game.exe the stem is game, so this looks for game-x11 and game-wayland.
    const fs::path frontEnd = source.parent_path() / (source.stem().string() + suffix);
    if (fs::is_regular_file(frontEnd))
      fs::copy_file(frontEnd, fs::path(folder_) / frontEnd.filename());
  }
}

GameProcess::~GameProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    // SIGKILL can't be ignored, so this wait ends, and no zombie is left.
    waitpid(pid_, nullptr, 0);
  }
  if (captureErrors_) {
    const std::string errors = Errors();
    if (!errors.empty()) std::cerr << "the game's standard error:\n" << errors;
  }
  // With an error code remove_all reports failure there and does not throw out of the destructor.
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

void GameProcess::Start() {
  std::vector<std::string> argv = launcher_.value_or(Words(std::getenv("TASKMOLE_LAUNCHER")));
  argv.push_back(program_);
  const std::string trace = folder_ + "/trace.txt";
  const std::string dataHome = DataHome();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    if (traced_) setenv("TASKMOLE_TRACE", trace.c_str(), 1);
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    for (const auto& [name, value] : environment_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    // Comes before the open below, whose relative path must land in the game's folder.
    if (chdir(folder_.c_str()) != 0) _exit(126);
    if (captureErrors_) {
      // Appending keeps what an earlier Start from this folder wrote.
      const int fd = open("errors.txt", O_WRONLY | O_CREAT | O_APPEND, 0644);
      if (fd < 0 || dup2(fd, 2) < 0) _exit(126);
      close(fd);
    }
    std::vector<char*> args;
    for (auto& a : argv)
      args.push_back(a.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
}

bool GameProcess::Running() {
  return !WaitForExit(0).has_value();
}

// Once the child is reaped, later calls return the stored status. With maxMs 0 it polls once
// without sleeping, which is how Running uses it.
std::optional<int> GameProcess::WaitForExit(int maxMs) {
  if (pid_ <= 0) return exitStatus_;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
  for (;;) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      // A death by signal follows the shell's convention: SIGKILL, 9, gives 137.
      exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return exitStatus_;
    }
    if (std::chrono::steady_clock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string GameProcess::IniPath() const {
  return (fs::path(program_).replace_extension(".ini")).string();
}

std::string GameProcess::DataHome() const {
  return folder_ + "/data";
}

// Tells no file (nullopt) from an empty one (an empty string).
std::optional<std::string> GameProcess::Ini() const {
  if (!fs::exists(IniPath())) return std::nullopt;
  return ReadAll(IniPath());
}

void GameProcess::WriteIni(const std::string& text) const {
  std::ofstream(IniPath(), std::ios::binary) << text;
}

std::vector<std::string> GameProcess::Trace() const {
  std::vector<std::string> lines;
  std::istringstream in(ReadAll(fs::path(folder_) / "trace.txt"));
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

std::string GameProcess::Errors() const {
  return ReadAll(fs::path(folder_) / "errors.txt");
}

}  // namespace e2e
