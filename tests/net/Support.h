// Helpers of the networking tests: a raw loopback peer with bounded waits, and bounded event pumps.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "net/Bytes.h"
#include "net/FrameCutter.h"
#include "net/Protocol.h"

namespace NetTest {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Every wait in the tests is bounded by this; a test that needs it has already failed.
constexpr auto kPatience = 30s;

// Sanitizer runtimes add threads of their own and replace the allocator's statistics.
inline bool UnderSanitizer() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return true;
#endif
#endif
    return false;
}

inline Net::Bytes Frame(const Net::Bytes& body) {
    return PB::Protocol::SerializeWithLength(0, body);
}

inline Net::Bytes Text(const std::string& s) {
    return Net::Bytes(s.begin(), s.end());
}

// Calls step until done() holds or the time passes; returns done().
inline bool PumpUntil(
    const std::function<bool()>& done, const std::function<void()>& step,
    std::chrono::milliseconds limit = std::chrono::duration_cast<std::chrono::milliseconds>(kPatience)) {
    auto deadline = Clock::now() + limit;
    while (!done() && Clock::now() < deadline) {
        step();
        std::this_thread::sleep_for(1ms);
    }
    return done();
}

// A TCP socket connected to 127.0.0.1:`port` with Nagle's delay off (a receive buffer of `receiveBuffer`
// bytes when above 0), or -1 when the connection is refused.
inline int ConnectLoopback(uint16_t port, int receiveBuffer = 0) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// The threads of this process.
inline size_t ThreadCount() {
    size_t n = 0;
    for (auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++n;
    }
    return n;
}

// One end of a TCP connection on 127.0.0.1, driven with blocking calls that give up after a while.
class Peer {
public:
    explicit Peer(int fd = -1) : _fd(fd) {}
    Peer(Peer&& o) noexcept : _fd(o._fd) { o._fd = -1; }
    Peer& operator=(Peer&& o) noexcept {
        Close();
        _fd = o._fd;
        o._fd = -1;
        return *this;
    }
    ~Peer() { Close(); }

    static Peer Connect(uint16_t port) {
        int fd = ConnectLoopback(port);
        if (fd < 0) throw std::runtime_error("connect failed");
        return Peer(fd);
    }

    bool IsOpen() const { return _fd >= 0; }
    int Fd() const { return _fd; }

    void Write(const Net::Bytes& bytes) const {
        size_t sent = 0;
        while (sent < bytes.size()) {
            ssize_t n = ::send(_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) throw std::runtime_error("send failed");
            sent += static_cast<size_t>(n);
        }
    }

    // Reads exactly n bytes; nullopt if the connection ends or the time passes first.
    std::optional<Net::Bytes> Read(size_t n, std::chrono::milliseconds limit = 10000ms) const {
        Net::Bytes out(n);
        size_t got = 0;
        auto deadline = Clock::now() + limit;
        while (got < n) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return std::nullopt;
            pollfd p{_fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0) return std::nullopt;
            ssize_t r = ::recv(_fd, out.data() + got, n - got, 0);
            if (r <= 0) return std::nullopt;
            got += static_cast<size_t>(r);
        }
        return out;
    }

    // Reads one frame body.
    std::optional<Net::Bytes> ReadFrame(std::chrono::milliseconds limit = 10000ms) const {
        auto header = Read(4, limit);
        if (!header) return std::nullopt;
        return Read(static_cast<size_t>(Net::FrameCutter::ReadLength(header->data())), limit);
    }

    // True when the other end closed (end of stream or reset) within the time.
    bool SeesClose(std::chrono::milliseconds limit = 10000ms) const {
        auto deadline = Clock::now() + limit;
        for (;;) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            pollfd p{_fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
            char buf[4096];
            ssize_t r = ::recv(_fd, buf, sizeof buf, 0);
            if (r <= 0) return true;
        }
    }

    void Close() {
        if (_fd >= 0) ::close(_fd);
        _fd = -1;
    }

private:
    int _fd;
};

// A listening socket on 127.0.0.1 with a free port. A receiveBuffer above 0 fixes the receive buffer of
// every accepted connection at about that many bytes (a small window: a peer that does not read stalls
// the sender soon).
class Listener {
public:
    explicit Listener(int backlog = 16, int receiveBuffer = 0) {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (receiveBuffer > 0) ::setsockopt(_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(_fd, backlog) != 0)
            throw std::runtime_error("listen failed");
        socklen_t len = sizeof addr;
        ::getsockname(_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        _port = ntohs(addr.sin_port);
    }
    ~Listener() { Close(); }

    uint16_t Port() const { return _port; }

    // The next connection, or a closed Peer if none comes in time.
    Peer Accept(std::chrono::milliseconds limit = 10000ms) const {
        pollfd p{_fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(limit.count())) <= 0) return Peer();
        int fd = ::accept(_fd, nullptr, nullptr);
        int one = 1;
        if (fd >= 0) ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return Peer(fd);
    }

    void Close() {
        if (_fd >= 0) ::close(_fd);
        _fd = -1;
    }

private:
    int _fd = -1;
    uint16_t _port = 0;
};

// A listener on 127.0.0.1 that never accepts and whose backlog is full, so the handshake of a further
// connect is never answered: the kernel drops its SYN (and every retransmission) instead of refusing it.
class SilentListener {
public:
    SilentListener() : _listener(0) {
        // With a backlog of 0 the queue holds one connection; fill it until a filler's own SYN goes
        // unanswered, which shows the next connect will not be answered either.
        for (int i = 0; i < 8; ++i) {
            int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            _fillers.push_back(fd);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(_listener.Port());
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) continue;
            if (errno != EINPROGRESS) throw std::runtime_error("filler connect failed");
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 200) == 0) return;  // unanswered: the backlog is full
        }
        throw std::runtime_error("the backlog never filled: connects are still answered");
    }
    ~SilentListener() {
        for (int fd : _fillers) ::close(fd);
    }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    uint16_t Port() const { return _listener.Port(); }

private:
    Listener _listener;
    std::vector<int> _fillers;
};

// Frame i of a flood: `size` bytes (at least 4), starting with i as 4 big-endian bytes.
inline Net::Bytes FloodBody(uint32_t i, size_t size) {
    Net::Bytes body(size, static_cast<uint8_t>(i * 13 + 1));
    Net::FrameCutter::WriteLength(body.data(), static_cast<int32_t>(i));
    return body;
}

// The number a flood body carries, or -1 when the body is not one of them.
inline int64_t FloodIndex(const Net::Bytes& body, size_t size) {
    if (body.size() != size) return -1;
    auto i = static_cast<uint32_t>(Net::FrameCutter::ReadLength(body.data()));
    return body == FloodBody(i, size) ? int64_t{i} : -1;
}

// A server flooding its connection: a thread writes `count` frames of FloodBody as fast as the connection
// takes them, then closes the connection when told to. It gives up once the connection has taken nothing
// for `stall` (the client stopped reading for good) or `limit` has passed.
class Flooder {
public:
    Flooder(
        Peer& peer, uint32_t count, size_t bodySize, bool closeWhenDone,
        std::chrono::milliseconds stall = 10000ms,
        std::chrono::milliseconds limit = std::chrono::duration_cast<std::chrono::milliseconds>(kPatience))
        : _thread([this, &peer, count, bodySize, closeWhenDone, stall, limit] {
              Run(peer, count, bodySize, stall, limit);
              if (closeWhenDone) peer.Close();
              _done.store(true);
          }) {}
    ~Flooder() { Join(); }
    Flooder(const Flooder&) = delete;
    Flooder& operator=(const Flooder&) = delete;

    void Join() {
        if (_thread.joinable()) _thread.join();
    }
    bool Done() const { return _done.load(); }
    // Frames written whole.
    uint32_t Written() const { return _written.load(); }

private:
    void Run(Peer& peer, uint32_t count, size_t bodySize, std::chrono::milliseconds stall,
             std::chrono::milliseconds limit) {
        const auto deadline = Clock::now() + limit;
        constexpr uint32_t kBatch = 64;  // frames per write
        for (uint32_t first = 0; first < count; first += kBatch) {
            uint32_t last = std::min(count, first + kBatch);
            Net::Bytes batch;
            for (uint32_t i = first; i < last; ++i) {
                Net::Bytes frame = Frame(FloodBody(i, bodySize));
                batch.insert(batch.end(), frame.begin(), frame.end());
            }
            size_t sent = 0;
            auto lastProgress = Clock::now();
            while (sent < batch.size()) {
                ssize_t n =
                    ::send(peer.Fd(), batch.data() + sent, batch.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0) {
                    sent += static_cast<size_t>(n);
                    lastProgress = Clock::now();
                    continue;
                }
                if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return;
                auto now = Clock::now();
                if (now >= deadline || now - lastProgress >= stall) return;
                pollfd p{peer.Fd(), POLLOUT, 0};
                ::poll(&p, 1, 50);
            }
            _written.store(last);
        }
    }

    std::atomic<uint32_t> _written{0};
    std::atomic<bool> _done{false};
    std::thread _thread;  // last: starts once the counters exist
};

// A port on 127.0.0.1 where nothing listens (connects are refused).
inline uint16_t RefusingPort() {
    Listener l;
    uint16_t port = l.Port();
    l.Close();
    return port;
}

}  // namespace NetTest
