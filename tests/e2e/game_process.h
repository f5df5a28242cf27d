#pragma once
// A build of the game started for one test, from its own folder so that its INI file is the
// test's own: the program is copied there and run from there.
#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

class GameProcess {
 public:
  GameProcess();   // a fresh folder with a copy of the program; nothing runs yet
  ~GameProcess();  // kills what still runs and removes the folder
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  // Before Start: the program's standard error goes to a file, for Errors() to read; what it
  // wrote is still shown in the test's log when the process is gone.
  void CaptureErrors() { captureErrors_ = true; }
  // Before Start: another program of the build copied beside the game, as a package installs
  // them side by side (the chooser runs the front end it chose from its own folder); false
  // when the build has no such program.
  bool CopyBeside(const std::string& name);
  // Before Start: the variable as the program gets it, nullopt unset; the others as the test's.
  void SetEnvironment(const std::string& name, std::optional<std::string> value) {
    environment_.emplace_back(name, std::move(value));
  }
  // Before Start: the program that starts the game instead of TASKMOLE_LAUNCHER's (the dynamic
  // loader, say), with its arguments.
  void SetLauncher(std::vector<std::string> words) { launcher_ = std::move(words); }
  // The data folder the game is given (XDG_DATA_HOME), inside Folder(): empty, so that a table
  // of the player's own that some other run left in the real one is not the test's table.
  std::string DataHome() const;
  // Before Start: no TASKMOLE_TRACE, as a player runs it (the Linux build logs every key there).
  void WithoutTrace() { traced_ = false; }
  void Start();
  bool Running();
  // Waits for the process to end; its exit status, or nullopt if it still runs after maxMs.
  std::optional<int> WaitForExit(int maxMs);

  pid_t Pid() const { return pid_; }
  const std::string& Folder() const { return folder_; }
  std::string IniPath() const;
  std::optional<std::string> Ini() const;  // the INI file's bytes, if it exists
  void WriteIni(const std::string& text) const;
  // Lines the program logged of the menus and boxes it showed (kind, tab, text).
  std::vector<std::string> Trace() const;
  std::string Errors() const;  // what it wrote on standard error, once CaptureErrors() was asked

 private:
  std::string folder_;
  std::string program_;
  pid_t pid_ = -1;
  std::optional<int> exitStatus_;
  bool captureErrors_ = false;
  std::vector<std::pair<std::string, std::optional<std::string>>> environment_;
  std::optional<std::vector<std::string>> launcher_;
  bool traced_ = true;
};

}  // namespace e2e
