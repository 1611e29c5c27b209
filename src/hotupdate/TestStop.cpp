// The reliability tests' stop: read once from the environment, checked at each promotion and pass step.
#include "hotupdate/TestStop.h"

#include <unistd.h>

#include <cstdlib>
#include <optional>

void TestStopAt(const std::string& step) {
    static const std::optional<std::string> stopAt = []() -> std::optional<std::string> {
        const char* value = std::getenv("VANTRA_TEST_EXIT_AT");
        return value ? std::optional<std::string>(value) : std::nullopt;
    }();
    if (stopAt && *stopAt == step) ::_exit(kTestStopExitCode);
}
