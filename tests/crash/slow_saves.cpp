// Measures how long copies of the game wait for one another's saves: COPIES processes start a
// save on one folder at the same moment, each holding the lock for SAVE_MS (a slow disk), and
// each prints how long it took and whether it was saved.
//   taskmole_slow_saves [COPIES] [SAVE_MS]
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "desktop/fake/fake_desktop.h"
#include "score/settings.h"
#include "tests/temp_folder.h"

namespace {

int Copy(const std::string& folder, int copy, int saveMs, int startFd) {
  desktop::fake::FakeDesktop fake;
  fake.SetAppFolder(folder);
  desktop::SetPlatform(&fake);
  char go = 0;
  if (::read(startFd, &go, 1) < 0) return 2;  // all start when the parent closes the pipe
  const auto start = std::chrono::steady_clock::now();
  const score::SaveResult saved = score::UpdateIni([&](score::IniText& ini) {
    std::this_thread::sleep_for(std::chrono::milliseconds(saveMs));
    ini.Write("Data", "COPY" + std::to_string(copy), "saved");
  });
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
  std::printf("copy %d: %s after %lld ms%s%s\n", copy, saved ? "saved" : "refused",
              static_cast<long long>(ms), saved ? "" : ": ", saved.why);
  std::fflush(stdout);
  desktop::SetPlatform(nullptr);
  return saved ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const int copies = argc > 1 ? std::atoi(argv[1]) : 8;
  const int saveMs = argc > 2 ? std::atoi(argv[2]) : 1000;
  testing_support::TempFolder folder;
  int start[2];
  if (::pipe(start) != 0) return 2;
  for (int i = 0; i < copies; ++i) {
    if (::fork() == 0) {
      ::close(start[1]);
      std::_Exit(Copy(folder.Path().string(), i, saveMs, start[0]));
    }
  }
  ::close(start[0]);
  ::close(start[1]);
  int refused = 0;
  for (int i = 0; i < copies; ++i) {
    int status = 0;
    ::wait(&status);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++refused;
  }
  std::printf("%d copies, saves of %d ms, a wait of at most %d ms: %d refused\n", copies, saveMs,
              score::kLockWaitMs, refused);
  return 0;
}
