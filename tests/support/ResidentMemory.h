// A process's resident memory as the kernel reports it (VmRSS of /proc/<pid>/status), for memory tests and
// benchmarks (header only, no test framework: the benchmarks include it too).
#pragma once

#include <sys/types.h>

#include <fstream>
#include <string>

namespace TestSupport {

// Kibibytes resident in process `pid` (0: this process), or -1 when the process is gone or the kernel
// gives no VmRSS line.
inline long ResidentKiB(pid_t pid = 0) {
    std::ifstream status(pid == 0 ? std::string("/proc/self/status")
                                  : "/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

}  // namespace TestSupport
