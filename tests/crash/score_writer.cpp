// Registers the crash test's scores in the folder it is given, as the game registers a result,
// until it has done them all or is killed.
//   score_writer FOLDER COUNT
#include <cstdlib>
#include <string>

#include "desktop/fake/fake_desktop.h"
#include "tests/crash/registrations.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  desktop::fake::FakeDesktop fake;
  fake.SetAppFolder(argv[1]);
  desktop::SetPlatform(&fake);
  const int count = std::atoi(argv[2]);
  for (int i = 0; i < count; ++i)
    crash_test::Register(fake, i);
  desktop::SetPlatform(nullptr);
  return 0;
}
