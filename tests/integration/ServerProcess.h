// A `vantra` server run in the background for integration tests: its output read line by line, signals,
// its resident memory, and a bounded wait for its exit.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace TestSupport {

class ServerProcess {
public:
    using Keep = std::function<bool(const std::string& line)>;

    // Starts `vantra` with the arguments, stdout and stderr on one pipe that a thread of its own reads.
    // Only the lines `keep` accepts are kept (a chatty server's log would fill the test's memory).
    explicit ServerProcess(const std::vector<std::string>& args, Keep keep = nullptr);
    // Kills the process if it still runs.
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // The first line holding `part` within the time, or "" if none came.
    std::string WaitForLine(const std::string& part, std::chrono::milliseconds limit);
    // The port at the end of the first line starting with `prefix` ("listening on "), or 0.
    int PortFrom(const std::string& prefix, std::chrono::milliseconds limit = std::chrono::seconds(10));
    size_t CountLines(const std::string& part);
    std::string Output();

    void Signal(int signal) const;
    // The exit code once it exits within the time; -1 if it is still running then (it is killed), -2 if
    // a signal ended it.
    int WaitForExit(std::chrono::milliseconds limit);
    // VmRSS in kilobytes, or 0 once the process is gone.
    long ResidentKilobytes() const;

private:
    pid_t _pid = -1;
    int _out = -1;
    bool _exited = false;
    std::thread _reader;
    std::mutex _lock;
    std::string _partial;
    std::vector<std::string> _lines;
    Keep _keep;
};

}  // namespace TestSupport
