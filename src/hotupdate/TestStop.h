// A stop for reliability tests: the process ends at once at a named step of a run, as if killed there.
#pragma once

#include <string>

// Exit code of a process stopped at a step.
inline constexpr int kTestStopExitCode = 86;

// When the environment variable VANTRA_TEST_EXIT_AT holds exactly `step`, ends the process with _exit
// (nothing flushed, no destructor run). Without the variable it does nothing.
void TestStopAt(const std::string& step);
