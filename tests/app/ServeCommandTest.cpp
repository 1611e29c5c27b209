// vantra serve: its arguments, and the executable serving a folder until it is signalled: stopping at once,
// its listen backlog, its memory with a large file, its log lines.
#include <gtest/gtest.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "app/Commands.h"
#include "app/RawHttpClient.h"
#include "engine/WebRequest.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
extern char** environ;

namespace {
// Parses the arguments as main() does and runs the selected action.
int RunServe(std::vector<std::string> args) {
    CLI::App cli;
    App::Action selected;
    App::AddServeCommand(cli, selected);
    // The parser takes argv[0] as the program name, so one goes in front. It must be inserted
    // before argv is filled, since argv borrows pointers into these strings.
    args.insert(args.begin(), "vantra");
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    // A ParseError is left to reach the caller, which lets tests expect it. The -1 below means
    // that parsing succeeded but no command chose an action.
    cli.parse(static_cast<int>(argv.size()), argv.data());
    return selected ? selected() : -1;
}

// The vantra executable as a child process whose standard output we read line by line.
class Child {
public:
    // With `withStderr`, standard error goes to the same pipe.
    explicit Child(const std::vector<std::string>& args, bool withStderr = false) {
        int out[2];
        // On failure _pid and _out keep their -1, so started() is false and the destructor has
        // nothing to kill or close.
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        if (withStderr) posix_spawn_file_actions_adddup2(&actions, out[1], 2);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string program = VANTRA_BINARY_DIR "/src/app/vantra";
        std::vector<char*> argv{program.data()};
        // posix_spawn wants writable char pointers, hence a copy of the const arguments. The copy
        // and the program string must live until the call returns.
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        // posix_spawn reports failure through a nonzero return value and then leaves the pid
        // unspecified, so it is set to -1 for started() and the destructor.
        if (posix_spawn(&_pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        _out = out[0];
    }
    ~Child() {
        // WaitFor and Stop set _pid to -1 once the child is reaped, so a pid the system may have
        // given to another process is not killed here.
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
        if (_out >= 0) ::close(_out);
    }
    bool started() const { return _pid > 0; }
    pid_t pid() const { return _pid; }
    // The next line of output, or nothing after 20 seconds without one.
    std::optional<std::string> ReadLine() {
        // Only empty polls count, 200 of 100 ms each, which makes 20 seconds. Arriving bytes cost
        // nothing, and the count starts again with each call.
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
            // End of file can arrive because the constructor closed the parent's own write end;
            // with that still open, read would go on waiting. An unfinished last line stays in
            // _buffer for ReadRest.
            if (n <= 0) return std::nullopt;
            _buffer.append(chunk, static_cast<size_t>(n));
        }
        return std::nullopt;
    }
    // Everything it writes until it closes its output (at exit), for at most 20 seconds.
    std::string ReadRest() {
        std::string rest;
        while (auto line = ReadLine()) rest += *line + "\n";
        // Text after the last newline is added without one, so counting newlines in the result
        // counts only lines the child really finished.
        return rest + std::exchange(_buffer, "");
    }
    // Its exit status once it has exited, within `limit`.
    std::optional<int> WaitFor(std::chrono::milliseconds limit) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (::waitpid(_pid, &status, WNOHANG) == 0) {
            // On a timeout _pid is kept, so the destructor still kills and reaps the child.
            if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
            std::this_thread::sleep_for(2ms);
        }
        _pid = -1;
        // A child ended by a signal gives -1, which no real exit status (0 to 255) can equal.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

// Starts `vantra serve DIR --port 0` and reads the port from its first line; 0 when that fails.
int StartServe(Child& child) {
    std::optional<std::string> first = child.ReadLine();
    std::smatch m;
    // The whole line has to match, not just a part. The matches in m point into the string held by
    // first, so that string must outlive them.
    if (!first || !std::regex_match(*first, m, std::regex("serving .* on http://127\\.0\\.0\\.1:([0-9]+)/")))
        return 0;
    return std::stoi(m[1].str());
}

// The backlog of the TCP socket listening on 127.0.0.1:port, from the kernel's socket diagnostics.
std::optional<uint32_t> ListenBacklogOf(int port) {
    int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0) return std::nullopt;
    // If the kernel's answer stops short of its end marker, recv fails after five seconds and the
    // loop below ends instead of hanging.
    timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    // The kernel expects the request directly behind the netlink header, so both are sent as one
    // block. Zeroing it leaves the fields not set below without a filter.
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } query{};
    query.header.nlmsg_len = sizeof query;
    query.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    query.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    query.request.sdiag_family = AF_INET;
    query.request.sdiag_protocol = IPPROTO_TCP;
    // The states form a bit mask: TCP_LISTEN is 10, so this sets bit 10 (0x400) and the dump
    // leaves out connected sockets, including those that share the server's port.
    query.request.idiag_states = 1u << TCP_LISTEN;
    std::optional<uint32_t> backlog;
    if (::send(fd, &query, sizeof query, 0) == static_cast<ssize_t>(sizeof query)) {
        alignas(nlmsghdr) char buffer[32768];
        // A dump may span several datagrams, each with several messages. NLMSG_NEXT lowers n as it
        // advances, and only a DONE or ERROR message, or a failed receive, ends the outer loop.
        for (bool done = false; !done;) {
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            for (auto* h = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(h, n); h = NLMSG_NEXT(h, n)) {
                if (h->nlmsg_type == NLMSG_DONE || h->nlmsg_type == NLMSG_ERROR) {
                    done = true;
                    break;
                }
                auto* message = static_cast<inet_diag_msg*>(NLMSG_DATA(h));
                // For a listening socket the send-queue field is its backlog.
                if (ntohs(message->id.idiag_sport) == port) backlog = message->idiag_wqueue;
            }
        }
    }
    ::close(fd);
    return backlog;
}

// The peak resident memory of a process, in bytes.
uint64_t PeakResidentBytes(pid_t pid) {
    // A line such as "VmHWM:   2048 kB" loses its six-character label; stoull skips the blanks,
    // stops at the unit and gives 2048, so the result is 2097152 bytes. Without such a line the
    // result is 0.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    return 0;
}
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
    // The last two fields are the status and the number of body bytes: "file a" has 6.
    EXPECT_TRUE(std::regex_match(*logged, std::regex("127\\.0\\.0\\.1:[0-9]+ GET \"/a\\.txt\" 200 6")))
        << *logged;

    Engine::WebRequest missing = Engine::WebRequest::Get(base + "/absent");
    missing.SendAndWait();
    EXPECT_EQ(missing.responseCode(), 404);
    logged = child.ReadLine();
    ASSERT_TRUE(logged);
    EXPECT_NE(logged->find(" GET \"/absent\" 404 "), std::string::npos) << *logged;

    EXPECT_EQ(child.Stop(SIGTERM), 0);
    fs::remove_all(root);
}

TEST(ServeCommand, APortOutside0To65535IsAOneLineErrorAndExitCode2) {
    EXPECT_THROW(RunServe({"serve", ".", "--port", "65536"}), CLI::ParseError);
    // 65536 is one above the highest port, 99999999999 does not fit 32 bits, and "eighty" is no
    // number. The folder "." exists, so the port is the only thing to refuse.
    for (const char* port : {"65536", "70000", "-1", "99999999999", "eighty"}) {
        SCOPED_TRACE(port);
        Child child({"serve", ".", "--port", port}, true);
        ASSERT_TRUE(child.started());
        // Reading up to end of file comes before the wait, so the child cannot block on a full
        // pipe while the test waits for it to exit.
        std::string output = child.ReadRest();
        EXPECT_EQ(child.WaitFor(20s), 2);
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
        EXPECT_NE(output.find("--port"), std::string::npos) << output;
    }
}

TEST(ServeCommand, StopsWithinASecondOfSigtermWhileClientsHoldConnections) {
    TestSupport::TempDir root;
    std::ofstream(root.path / "a.txt") << "file a";
    std::ofstream(root.path / "big.bin").close();
    // Resizing makes 256 MiB without writing the data. The size is meant to exceed what socket
    // buffers take in, so the server is still sending when the signal comes.
    fs::resize_file(root.path / "big.bin", 256ull << 20);
    Child child({"serve", root.path.string(), "--port", "0"});
    int port = StartServe(child);
    ASSERT_GT(port, 0);
    // A download nobody reads, a head that never ends, an idle kept-alive connection.
    RawHttp::Connection nonReader(port);
    ASSERT_TRUE(nonReader.Send(RawHttp::RequestText("GET", "/big.bin")));
    // One received byte proves that the download has begun; without it the signal could come
    // before the server had even read the request.
    EXPECT_FALSE(nonReader.ReadAtLeast(1).empty());
    RawHttp::Connection dripper(port);
    ASSERT_TRUE(dripper.Send("GET /a.txt HTTP/1.1\r\nHost: x\r\n"));
    RawHttp::Connection kept(port);
    ASSERT_TRUE(kept.Send("GET /a.txt HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_NE(kept.ReadUntil("file a").find("file a"), std::string::npos);

    auto signalled = std::chrono::steady_clock::now();
    ::kill(child.pid(), SIGTERM);
    // The limit is well above the one second asserted below, so a slow stop is reported with its
    // measured time rather than just as a missing exit code.
    std::optional<int> code = child.WaitFor(10s);
    auto took = std::chrono::steady_clock::now() - signalled;
    EXPECT_EQ(code, 0);
    EXPECT_LT(took, 1s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
}

TEST(ServeCommand, ListensWithTheSystemsLargestBacklog) {
    TestSupport::TempDir root;
    Child child({"serve", root.path.string(), "--port", "0"});
    int port = StartServe(child);
    ASSERT_GT(port, 0);
    // This value stays if the /proc file cannot be opened. The kernel cuts a larger listen backlog
    // down to somaxconn, so that is the largest a socket can show.
    uint32_t expected = SOMAXCONN;
    std::ifstream("/proc/sys/net/core/somaxconn") >> expected;
    EXPECT_EQ(ListenBacklogOf(port), expected);
}

TEST(ServeCommand, StreamsALargeSparseFileToConcurrentClientsInBoundedMemory) {
    TestSupport::TempDir root;
    constexpr uint64_t kSize = 1ull << 30;
    constexpr uint64_t kWindow = 16ull << 20;
    {
        std::ofstream huge(root.path / "huge.bin", std::ios::binary);
        huge << "first";
        // Seeking past the end leaves holes that read as zeros. "last" starts 4 bytes before
        // kSize, so the file ends at exactly 1 GiB; closing the stream at the end of the block
        // flushes it before its size is checked.
        huge.seekp(kSize / 2) << "middle";
        huge.seekp(kSize - 4) << "last";
    }
    ASSERT_EQ(fs::file_size(root.path / "huge.bin"), kSize);
    Child child({"serve", root.path.string(), "--port", "0"});
    int port = StartServe(child);
    ASSERT_GT(port, 0);

    struct Ask {
        std::string method;
        std::string range;
    };
    // The checks below use positions 4 to 7, so the order matters. The last two ask for the same
    // final 16 MiB, once as a suffix length and once as an open range from 1056964608.
    const std::vector<Ask> asks = {
        {"HEAD", ""},
        {"HEAD", ""},
        {"HEAD", ""},
        {"HEAD", "bytes=0-9"},
        {"GET", "bytes=0-" + std::to_string(kWindow - 1)},
        {"GET", "bytes=" + std::to_string(kSize / 2) + "-" + std::to_string(kSize / 2 + kWindow - 1)},
        {"GET", "bytes=-" + std::to_string(kWindow)},
        {"GET", "bytes=" + std::to_string(kSize - kWindow) + "-"},
    };
    // Sized before the threads start, so the vector never moves and each thread fills its own
    // element without a lock. Reading waits until all are joined.
    std::vector<RawHttp::Answer> answers(asks.size());
    std::vector<std::thread> clients;
    for (size_t i = 0; i < asks.size(); ++i) {
        // The index is captured by value because the loop changes it while threads run.
        clients.emplace_back([&, i] {
            std::vector<std::string> headers;
            if (!asks[i].range.empty()) headers.push_back("Range: " + asks[i].range);
            answers[i] = RawHttp::Request(port, asks[i].method, "/huge.bin", headers);
        });
    }
    for (auto& c : clients) c.join();

    for (size_t i = 0; i < asks.size(); ++i) {
        SCOPED_TRACE(asks[i].method + " " + asks[i].range);
        const RawHttp::Answer& answer = answers[i];
        if (asks[i].method == "HEAD") {
            EXPECT_EQ(answer.status, asks[i].range.empty() ? 200 : 206);
            // Both ends of a range are included, so bytes=0-9 is 10 bytes. HEAD states that length
            // but sends no body.
            EXPECT_EQ(answer.Header("content-length"), asks[i].range.empty() ? std::to_string(kSize) : "10");
            EXPECT_EQ(answer.body, "");
            continue;
        }
        EXPECT_EQ(answer.status, 206);
        EXPECT_EQ(answer.Header("content-length"), std::to_string(kWindow));
        // Stopping here on a short body keeps the substr calls below from throwing for a start
        // beyond the end.
        ASSERT_EQ(answer.body.size(), kWindow);
    }
    EXPECT_EQ(answers[4].body.substr(0, 5), "first");
    EXPECT_EQ(answers[5].body.substr(0, 6), "middle");
    EXPECT_EQ(answers[6].body.substr(kWindow - 4), "last");
    EXPECT_EQ(answers[7].body.substr(kWindow - 4), "last");
    // A memory bound, not a speed: reading whole files into memory would take gigabytes here.
    uint64_t peak = PeakResidentBytes(child.pid());
    // Zero means the figure could not be read, and would otherwise pass the upper bound. The child
    // must still be running here, as its /proc entry goes with it.
    EXPECT_GT(peak, 0u);
#if defined(__SANITIZE_ADDRESS__)
    const uint64_t bound = 400ull << 20;  // AddressSanitizer's shadow memory and quarantine come on top
#else
    const uint64_t bound = 200ull << 20;
#endif
    // The four 16 MiB windows together make 64 MiB and fit under either bound, while a single copy
    // of the 1 GiB file does not.
    EXPECT_LT(peak, bound) << peak / (1 << 20) << " MiB";
}

TEST(ServeCommand, AnEncodedLineFeedInThePathCannotForgeALogLine) {
    TestSupport::TempDir root;
    std::ofstream(root.path / "a.txt") << "file a";
    Child child({"serve", root.path.string(), "--port", "0"});
    int port = StartServe(child);
    ASSERT_GT(port, 0);
    // Decoded, the path holds a line feed followed by text shaped just like a log entry for a
    // successful request. Written raw, it would show up as a second line.
    EXPECT_EQ(
        RawHttp::Request(port, "GET", "/a.txt%0A127.0.0.1:1%20GET%20%22/forged.txt%22%20200%206").status,
        404);
    EXPECT_EQ(RawHttp::Request(port, "GET", "/a.txt").status, 200);
    std::optional<std::string> forged = child.ReadLine();
    ASSERT_TRUE(forged);
    // The line feed must appear as \x0a and the inner quotes with a backslash, all on one line
    // that ends with the real status 404 and size 0.
    EXPECT_TRUE(std::regex_match(
        *forged,
        std::regex(
            R"(127\.0\.0\.1:[0-9]+ GET "/a\.txt\\x0a127\.0\.0\.1:1 GET \\"/forged\.txt\\" 200 6" 404 0)")))
        << *forged;
    // The very next line has to belong to the second request, which proves that the first one took
    // up a single line.
    std::optional<std::string> next = child.ReadLine();
    ASSERT_TRUE(next);
    EXPECT_TRUE(std::regex_match(*next, std::regex(R"(127\.0\.0\.1:[0-9]+ GET "/a\.txt" 200 6)"))) << *next;
}
