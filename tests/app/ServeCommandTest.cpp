// vantra serve: its arguments, and the executable serving a folder until it is signalled.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <CLI/CLI.hpp>

#include "app/Commands.h"
#include "engine/WebRequest.h"

namespace fs = std::filesystem;
extern char** environ;

namespace {
// Parses the arguments as main() does and runs the selected action.
int RunServe(std::vector<std::string> args) {
    CLI::App cli;
    App::Action selected;
    App::AddServeCommand(cli, selected);
    args.insert(args.begin(), "vantra");
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    cli.parse(static_cast<int>(argv.size()), argv.data());
    return selected ? selected() : -1;
}

// The vantra executable as a child process whose standard output we read line by line.
class Child {
public:
    explicit Child(const std::vector<std::string>& args) {
        int out[2];
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string program = VANTRA_BINARY_DIR "/src/app/vantra";
        std::vector<char*> argv{program.data()};
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&_pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        _out = out[0];
    }
    ~Child() {
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
        if (_out >= 0) ::close(_out);
    }
    bool started() const { return _pid > 0; }
    // The next line of output, or nothing after 20 seconds without one.
    std::optional<std::string> ReadLine() {
        for (int waits = 0; waits < 200;) {
            auto newline = _buffer.find('\n');
            if (newline != std::string::npos) {
                std::string line = _buffer.substr(0, newline);
                _buffer.erase(0, newline + 1);
                return line;
            }
            pollfd p{_out, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) {
                ++waits;
                continue;
            }
            char chunk[512];
            ssize_t n = ::read(_out, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            _buffer.append(chunk, static_cast<size_t>(n));
        }
        return std::nullopt;
    }
    // Sends the signal and returns the exit status.
    int Stop(int signal) {
        ::kill(_pid, signal);
        int status = 0;
        ::waitpid(_pid, &status, 0);
        _pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t _pid = -1;
    int _out = -1;
    std::string _buffer;
};
}  // namespace

TEST(ServeCommand, AMissingFolderIsAOneLineErrorAndExitCode2) {
    testing::internal::CaptureStderr();
    int code = RunServe({"serve", "/nonexistent/vantra-serve-dir", "--port", "0"});
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 2);
    EXPECT_NE(err.find("/nonexistent/vantra-serve-dir"), std::string::npos);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

TEST(ServeCommand, TheFolderAndThePortAreRequired) {
    EXPECT_THROW(RunServe({"serve", "--port", "0"}), CLI::ParseError);
    EXPECT_THROW(RunServe({"serve", "."}), CLI::ParseError);
}

TEST(ServeCommand, ServesAFolderPrintsItsPortLogsEachRequestAndEndsOnSigterm) {
    fs::path root = fs::temp_directory_path() / ("vantra-servecmd-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    std::ofstream(root / "a.txt") << "file a";

    Child child({"serve", root.string(), "--port", "0"});
    ASSERT_TRUE(child.started());
    std::optional<std::string> first = child.ReadLine();
    ASSERT_TRUE(first);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(*first, m, std::regex("serving (.*) on http://127\\.0\\.0\\.1:([0-9]+)/")))
        << *first;
    EXPECT_EQ(m[1].str(), root.string());
    std::string base = "http://127.0.0.1:" + m[2].str();

    Engine::WebRequest request = Engine::WebRequest::Get(base + "/a.txt");
    request.SendAndWait();
    EXPECT_EQ(request.text(), "file a");
    std::optional<std::string> logged = child.ReadLine();
    ASSERT_TRUE(logged);
    EXPECT_TRUE(std::regex_match(*logged, std::regex("127\\.0\\.0\\.1:[0-9]+ GET /a\\.txt 200 6")))
        << *logged;

    Engine::WebRequest missing = Engine::WebRequest::Get(base + "/absent");
    missing.SendAndWait();
    EXPECT_EQ(missing.responseCode(), 404);
    logged = child.ReadLine();
    ASSERT_TRUE(logged);
    EXPECT_NE(logged->find(" GET /absent 404 "), std::string::npos) << *logged;

    EXPECT_EQ(child.Stop(SIGTERM), 0);
    fs::remove_all(root);
}
