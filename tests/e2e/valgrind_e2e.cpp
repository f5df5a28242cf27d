// A short game of the Linux build under valgrind's leak check: one round, then Esc. The
// program ends with _Exit, so whatever it still holds then is only reachable; memory lost
// on the way, no pointer left to it, would be a definite leak.
#include <X11/keysym.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e/e2e_fixture.h"

namespace e2e {
namespace {

using Valgrind = E2eTest;

TEST_F(Valgrind, ARoundLosesNoMemory) {
  const char* log = std::getenv("TASKMOLE_VALGRIND_LOG");
  if (log == nullptr || std::string(log).find("%p") == std::string::npos)
    GTEST_SKIP() << "runs only under valgrind (TASKMOLE_VALGRIND_LOG, a log name with %p)";
  // The program runs some twenty times slower; E2E_TIME_SCALE stretches the waits to match.
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  ASSERT_NO_FATAL_FAILURE(StartRound());
  ASSERT_TRUE(WaitFor([&] { return x_.FindOne("frmSCO").has_value(); }, 10000));
  PlayRound(6);
  ASSERT_TRUE(WaitFor([&] { return CountTrace("box\t") == 1; }, 10000));
  ASSERT_NO_FATAL_FAILURE(CloseResultBox());
  ASSERT_TRUE(WaitForDrawn(*x_.FindOne("frmTalk")));
  x_.Tap(XK_Escape, 300);
  const pid_t pid = game_.Pid();
  const auto status = game_.WaitForExit(Scaled(60000));
  ASSERT_TRUE(status.has_value());
  // One log for each process: the program's own is named after its process id.
  std::string path = log;
  path.replace(path.find("%p"), 2, std::to_string(pid));
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  const std::string report = text.str();
  std::printf("%s", report
                        .substr(report.find("LEAK SUMMARY") == std::string::npos
                                    ? 0
                                    : report.find("LEAK SUMMARY"))
                        .c_str());
  EXPECT_EQ(*status, 0) << "valgrind found errors or a definite leak:\n" << report;
  EXPECT_NE(report.find("ERROR SUMMARY: 0 errors"), std::string::npos) << report;
}

}  // namespace
}  // namespace e2e
