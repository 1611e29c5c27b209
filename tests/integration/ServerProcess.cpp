// Running `vantra` in the background: fork and exec with one output pipe, a reader thread, signals.
#include "integration/ServerProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "integration/Subprocess.h"
#include "support/ResidentMemory.h"

namespace TestSupport {

// Starts the server as a child process and gathers its output on a background thread. The reader
// splits the piped bytes into lines and stores them under _lock, where WaitForLine, CountLines and
// Output look them up. WaitForExit reaps the child and sets _exited, after which Signal and
// ResidentKilobytes leave the process id alone. The destructor ends the child first and then joins
// the reader, which returns at the end of the pipe.
ServerProcess::ServerProcess(const std::vector<std::string>& args, Keep keep) : _keep(std::move(keep)) {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::string path = VantraPath();
    // execv wants writable char pointers, so the arguments are copied. The array is finished
    // before fork because the child should do little more than system calls before its exec.
    std::vector<std::string> copy = args;
    std::vector<char*> argv{path.data()};
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    _pid = fork();
    if (_pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        execv(path.c_str(), argv.data());
        // _exit skips the exit handlers and stream buffers inherited from the parent; WaitForExit
        // then reports 127.
        _exit(127);
    }
    // While the parent holds a write end, read never sees the end of the pipe and the join would
    // hang.
    close(fds[1]);
    _out = fds[0];
    _reader = std::thread([this] {
        char buffer[65536];
        for (;;) {
            ssize_t n = read(_out, buffer, sizeof buffer);
            if (n <= 0) return;
            std::lock_guard lock(_lock);
            _partial.append(buffer, static_cast<size_t>(n));
            size_t start = 0;
            for (size_t end; (end = _partial.find('\n', start)) != std::string::npos; start = end + 1) {
                std::string line = _partial.substr(start, end - start);
                // The filter runs on the reader thread with _lock held, so it must not call back
                // into the methods that take the lock.
                if (!_keep || _keep(line)) _lines.push_back(std::move(line));
            }
            // The unfinished tail waits for the next read: "ab\ncd\nef" yields two lines, start is
            // 6 and "ef" stays.
            _partial.erase(0, start);
        }
    });
}

ServerProcess::~ServerProcess() {
    if (_pid > 0 && !_exited) WaitForExit(std::chrono::milliseconds(0));
    if (_reader.joinable()) _reader.join();
    if (_out >= 0) close(_out);
}

std::string ServerProcess::WaitForLine(const std::string& part, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        {
            std::lock_guard lock(_lock);
            for (const auto& line : _lines)
                if (line.find(part) != std::string::npos) return line;
        }
        if (std::chrono::steady_clock::now() >= deadline) return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int ServerProcess::PortFrom(const std::string& prefix, std::chrono::milliseconds limit) {
    std::string line = WaitForLine(prefix, limit);
    // WaitForLine matches anywhere in a line, so the start is checked here. "listening on
    // host:8123" gives 8123, the text after the last colon.
    if (line.rfind(prefix, 0) != 0) return 0;
    return std::atoi(line.substr(line.rfind(':') + 1).c_str());
}

size_t ServerProcess::CountLines(const std::string& part) {
    std::lock_guard lock(_lock);
    size_t n = 0;
    for (const auto& line : _lines) n += line.find(part) != std::string::npos ? 1 : 0;
    return n;
}

std::string ServerProcess::Output() {
    std::lock_guard lock(_lock);
    std::string all;
    for (const auto& line : _lines) all += line + "\n";
    return all + _partial;
}

void ServerProcess::Signal(int signal) const {
    if (_pid > 0 && !_exited) kill(_pid, signal);
}

int ServerProcess::WaitForExit(std::chrono::milliseconds limit) {
    if (_pid <= 0) return -1;
    auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        // Polling comes before the deadline test, so a limit of 0 still collects the code of a
        // child that has already ended.
        pid_t done = waitpid(_pid, &status, WNOHANG);
        if (done == _pid) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(_pid, SIGKILL);
            waitpid(_pid, &status, 0);
            _exited = true;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    _exited = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

long ServerProcess::ResidentKilobytes() const {
    if (_pid <= 0 || _exited) return 0;
    return std::max(TestSupport::ResidentKiB(_pid), 0L);
}

}  // namespace TestSupport
