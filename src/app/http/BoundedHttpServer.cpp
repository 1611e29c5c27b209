// Gathering request heads under a deadline on one thread, serving complete ones on workers, stopping at once.
#include "app/http/BoundedHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>

namespace App {

using Clock = std::chrono::steady_clock;

struct BoundedHttpServer::Waiting {
    socket_t sock = INVALID_SOCKET;
    std::string bytes;  // received and not yet parsed: the head so far, and whatever followed it
    Clock::time_point deadline;
    bool started = false;  // a byte of the current request has arrived
    size_t served = 0;     // requests answered on this connection
};

namespace {

constexpr size_t kReadChunk = 16 * 1024;

// Just past the blank line that ends a head in `bytes`, or npos; the search starts near `from`.
size_t HeadEnd(const std::string& bytes, size_t from) {
    for (size_t i = from > 3 ? from - 3 : 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n') continue;
        if (i >= 1 && bytes[i - 1] == '\n') return i + 1;
        if (i >= 3 && bytes[i - 1] == '\r' && bytes[i - 2] == '\n' && bytes[i - 3] == '\r') return i + 1;
    }
    return std::string::npos;
}

int Milliseconds(time_t sec, time_t usec) {
    return static_cast<int>(std::min<long long>(sec * 1000LL + usec / 1000, 24LL * 3600 * 1000));
}

void AddressOf(socket_t sock, bool peer, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    if ((peer ? ::getpeername(sock, raw, &length) : ::getsockname(sock, raw, &length)) != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
        ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        port = ntohs(v4->sin_port);
    } else if (address.ss_family == AF_INET6) {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
        ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        port = ntohs(v6->sin6_port);
    }
    ip = text;
}

// The declared body length, if the head declares one that parses.
std::optional<uint64_t> DeclaredLength(const httplib::Request& req) {
    if (!req.has_header("Content-Length")) return std::nullopt;
    std::string value = req.get_header_value("Content-Length");
    uint64_t length = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
    if (ec != std::errc() || end != value.data() + value.size()) return std::nullopt;
    return length;
}

}  // namespace

// One request's stream: the bytes the gatherer read first, then the socket, each wait bounded by the
// server's read or write time-out; reads past the body cap fail.
class BoundedHttpServer::BufferedStream : public httplib::Stream {
public:
    BufferedStream(socket_t sock, std::string bytes, int readMs, int writeMs, size_t maxBody)
        : _sock(sock), _buffer(std::move(bytes)), _readMs(readMs), _writeMs(writeMs), _maxBody(maxBody) {}

    bool is_readable() const override { return _pos < _buffer.size() || Wait(POLLIN, _readMs); }
    bool is_writable() const override { return Wait(POLLOUT, _writeMs); }

    ssize_t read(char* ptr, size_t size) override {
        if (_refused) return -1;
        if (_inBody) {
            size_t bodyRead = _consumed - _bodyStart;
            if (bodyRead >= _maxBody) {
                _failed = true;
                return -1;
            }
            size = std::min(size, _maxBody - bodyRead);
        }
        if (_pos == _buffer.size() && !Refill()) return -1;
        size_t n = std::min(size, _buffer.size() - _pos);
        std::memcpy(ptr, _buffer.data() + _pos, n);
        _pos += n;
        _consumed += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!Wait(POLLOUT, _writeMs)) {
            _failed = true;
            return -1;
        }
        ssize_t n = ::send(_sock, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) return n;
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;  // the caller writes again
        _failed = true;
        return -1;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        AddressOf(_sock, true, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        AddressOf(_sock, false, ip, port);
    }
    socket_t socket() const override { return _sock; }

    // The head has been parsed: what is read from now on is the body.
    void HeadParsed() {
        _inBody = true;
        _bodyStart = _consumed;
    }
    // The body is not to be read (it is refused unread, so the connection must close afterwards).
    void RefuseBody() { _refused = true; }
    bool Refused() const { return _refused; }
    bool Failed() const { return _failed; }
    // Bytes received and not read: the start of a pipelined next request.
    std::string Leftover() const { return _buffer.substr(_pos); }

private:
    bool Wait(short events, int ms) const {
        pollfd p{_sock, events, 0};
        auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            int r = ::poll(&p, 1, static_cast<int>(std::max<long long>(0, left)));
            if (r > 0) return true;  // ready, or an error the next call reports
            if (r == 0 || errno != EINTR) return false;
        }
    }

    bool Refill() {
        for (;;) {
            if (!Wait(POLLIN, _readMs)) break;
            _buffer.resize(kReadChunk);
            _pos = 0;
            ssize_t n = ::recv(_sock, _buffer.data(), kReadChunk, MSG_DONTWAIT);
            if (n > 0) {
                _buffer.resize(static_cast<size_t>(n));
                return true;
            }
            _buffer.clear();
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
            break;
        }
        _failed = true;
        return false;
    }

    socket_t _sock;
    std::string _buffer;
    size_t _pos = 0;
    size_t _consumed = 0;  // bytes handed to the reader
    size_t _bodyStart = 0;
    bool _inBody = false;
    bool _refused = false;
    bool _failed = false;
    int _readMs;
    int _writeMs;
    size_t _maxBody;
};

BoundedHttpServer::BoundedHttpServer(HttpLimits limits) : _limits(limits) {
    if (::pipe2(_wake, O_NONBLOCK | O_CLOEXEC) != 0) _wake[0] = _wake[1] = -1;
    set_payload_max_length(_limits.maxBodyBytes);
    // A client that waits for "100 Continue" before a body over the cap gets 413 without sending it.
    set_expect_100_continue_handler([this](const httplib::Request& req, httplib::Response& res) {
        auto length = DeclaredLength(req);
        if (!length || *length <= _limits.maxBodyBytes) return 100;
        res.status = 413;  // cpp-httplib writes the response's own status, not the one returned
        return 413;
    });
    // The accept loop's own tasks only hand a socket to the gatherer.
    new_task_queue = [] { return new httplib::ThreadPool(1); };
    _workers = std::make_unique<httplib::ThreadPool>(std::max<size_t>(1, _limits.workers));
    _gatherer = std::thread([this] { Gather(); });
}

BoundedHttpServer::~BoundedHttpServer() {
    Stop();
    for (int fd : _wake)
        if (fd >= 0) ::close(fd);
}

bool BoundedHttpServer::bind_to_port(const std::string& host, int port, int socket_flags) {
    if (!httplib::Server::bind_to_port(host, port, socket_flags)) return false;
    ::listen(svr_sock_, SOMAXCONN);  // listening again only changes the backlog
    return true;
}

int BoundedHttpServer::bind_to_any_port(const std::string& host, int socket_flags) {
    int port = httplib::Server::bind_to_any_port(host, socket_flags);
    if (port > 0) ::listen(svr_sock_, SOMAXCONN);
    return port;
}

void BoundedHttpServer::Stop() {
    bool first = !_stopping.exchange(true);
    stop();
    Wake();
    {
        // Their reads and writes fail at once, so every worker comes back soon.
        std::lock_guard lock(_lock);
        for (socket_t sock : _served) ::shutdown(sock, SHUT_RDWR);
    }
    if (!first) return;
    if (_gatherer.joinable()) _gatherer.join();
    _workers->shutdown();
}

void BoundedHttpServer::Wake() {
    if (_wake[1] < 0) return;
    char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(_wake[1], &byte, 1);  // a full pipe already wakes the gatherer
}

void BoundedHttpServer::CloseSocket(socket_t sock) {
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
}

bool BoundedHttpServer::process_and_close_socket(socket_t sock) {
    if (_stopping.load() || _waitingCount.load() >= _limits.maxWaitingConnections) {
        CloseSocket(sock);
        return false;
    }
    auto connection = std::make_shared<Waiting>();
    connection->sock = sock;
    connection->deadline = Clock::now() + _limits.headTimeout;  // the first head counts from the accept
    ToGatherer(std::move(connection));
    return true;
}

void BoundedHttpServer::ToGatherer(std::shared_ptr<Waiting> connection) {
    {
        std::lock_guard lock(_lock);
        if (!_stopping.load()) {
            _waitingCount.fetch_add(1);
            _incoming.push_back(std::move(connection));
        }
    }
    if (connection) CloseSocket(connection->sock);  // not taken: stopping
    Wake();
}

void BoundedHttpServer::Gather() {
    std::vector<std::shared_ptr<Waiting>> waiting;
    std::vector<pollfd> fds;
    std::vector<char> buffer(kReadChunk);
    while (!_stopping.load()) {
        {
            std::lock_guard lock(_lock);
            for (auto& connection : _incoming) waiting.push_back(std::move(connection));
            _incoming.clear();
        }
        auto now = Clock::now();
        auto next = now + std::chrono::seconds(1);
        fds.assign(1, pollfd{_wake[0], POLLIN, 0});
        for (const auto& connection : waiting) {
            fds.push_back(pollfd{connection->sock, POLLIN, 0});
            next = std::min(next, connection->deadline);
        }
        auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
        if (::poll(fds.data(), fds.size(), static_cast<int>(std::max<long long>(0, wait))) < 0 &&
            errno != EINTR)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (fds[0].revents != 0)
            while (::read(_wake[0], buffer.data(), buffer.size()) > 0) {
            }
        now = Clock::now();
        size_t kept = 0;
        for (size_t i = 0; i < waiting.size(); ++i) {
            Waiting& c = *waiting[i];
            enum { Keep, Drop, Ready } fate = Keep;
            if (fds[i + 1].revents != 0) {
                ssize_t n = ::recv(c.sock, buffer.data(), buffer.size(), MSG_DONTWAIT);
                if (n > 0) {
                    size_t before = c.bytes.size();
                    c.bytes.append(buffer.data(), static_cast<size_t>(n));
                    if (!c.started && c.served > 0) c.deadline = now + _limits.headTimeout;
                    c.started = true;
                    if (HeadEnd(c.bytes, before) != std::string::npos)
                        fate = Ready;
                    else if (c.bytes.size() > _limits.maxHeadBytes)
                        fate = Drop;
                } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                    fate = Drop;
                }
            }
            if (fate == Keep && now >= c.deadline) {
                fate = Drop;
                if (c.started || c.served == 0) _cutForTime.fetch_add(1);  // not a kept-alive idle end
            }
            if (fate == Keep) {
                if (kept != i) waiting[kept] = std::move(waiting[i]);
                ++kept;
                continue;
            }
            _waitingCount.fetch_sub(1);
            if (fate == Ready)
                _workers->enqueue([this, connection = waiting[i]] { Serve(connection); });
            else
                CloseSocket(c.sock);
            waiting[i].reset();
        }
        waiting.resize(kept);
    }
    std::lock_guard lock(_lock);
    for (auto& connection : _incoming) waiting.push_back(std::move(connection));
    _incoming.clear();
    for (auto& connection : waiting)
        if (connection) CloseSocket(connection->sock);
    _waitingCount.store(0);
}

void BoundedHttpServer::Serve(std::shared_ptr<Waiting> connection) {
    const int readMs = Milliseconds(read_timeout_sec_, read_timeout_usec_);
    const int writeMs = Milliseconds(write_timeout_sec_, write_timeout_usec_);
    for (;;) {
        {
            std::lock_guard lock(_lock);
            if (!_stopping.load()) _served.insert(connection->sock);
        }
        if (_stopping.load()) break;
        BufferedStream stream(connection->sock, std::move(connection->bytes), readMs, writeMs,
                              _limits.maxBodyBytes);
        bool last = connection->served + 1 >= keep_alive_max_count_;
        bool closed = false;
        bool ok = process_request(stream, last, closed, [&](httplib::Request& req) {
            stream.HeadParsed();
            auto length = DeclaredLength(req);
            if (length && *length > _limits.maxBodyBytes) {
                // cpp-httplib answers 413 and would read the body to skip it: refuse it unread instead.
                stream.RefuseBody();
                req.set_header("Connection", "close");
            }
            if (_setup) _setup(req);
        });
        {
            std::lock_guard lock(_lock);
            _served.erase(connection->sock);
        }
        ++connection->served;
        if (!ok || closed || last || stream.Failed() || stream.Refused() || _stopping.load()) break;
        connection->bytes = stream.Leftover();
        connection->started = !connection->bytes.empty();
        if (HeadEnd(connection->bytes, 0) != std::string::npos) continue;  // a pipelined request
        connection->deadline =
            Clock::now() + (connection->started ? _limits.headTimeout
                                                : std::chrono::milliseconds(keep_alive_timeout_sec_ * 1000));
        ToGatherer(std::move(connection));
        return;
    }
    CloseSocket(connection->sock);
}

}  // namespace App
