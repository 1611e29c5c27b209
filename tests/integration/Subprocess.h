// Runs the vantra executable as a user would and collects its output and exit code.
#pragma once

#include <string>
#include <vector>

namespace TestSupport {

struct ProcessResult {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// Runs `vantra` with the arguments; the run is ended after `timeoutSeconds` (exit code -1 then). A
// `workingDirectory` other than "" is the current folder of the run.
ProcessResult RunVantra(const std::vector<std::string>& args, int timeoutSeconds = 60,
                        const std::string& workingDirectory = {});
std::string VantraPath();
std::string SourcePath(const std::string& relative);

}  // namespace TestSupport
