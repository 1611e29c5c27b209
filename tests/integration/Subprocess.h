// Runs the vantra executable as a user would and collects its output and exit code.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

struct ProcessResult {
    int exitCode = -1;    // -1: killed or past its time
    std::string output;   // stdout and stderr together
    bool killed = false;  // ended by SIGKILL
};

struct RunOptions {
    int timeoutSeconds = 60;       // the run is ended after this
    std::string workingDirectory;  // "": the test's own
    std::vector<std::string> env;  // added to the environment
    std::optional<std::chrono::microseconds>
        killAfter;  // SIGKILL this long after the start, if it still runs
};

// Runs `vantra` with the arguments as the options say.
ProcessResult RunVantraProcess(const std::vector<std::string>& args, const RunOptions& options);

// Runs `vantra` with the arguments; the run is ended after `timeoutSeconds` (exit code -1 then). A
// `workingDirectory` other than "" is the current folder of the run.
ProcessResult RunVantra(const std::vector<std::string>& args, int timeoutSeconds = 60,
                        const std::string& workingDirectory = {});
std::string VantraPath();
// How often `part` stands in `text` (a run's output), occurrences not overlapping.
size_t Count(const std::string& text, const std::string& part);
std::string SourcePath(const std::string& relative);

}  // namespace TestSupport
