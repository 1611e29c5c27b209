// A raw HTTP/1.1 client for tests on 127.0.0.1: bytes sent exactly as written, every wait bounded.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace RawHttp {

using namespace std::chrono_literals;

// One TCP connection to a loopback port.
class Connection {
public:
    explicit Connection(int port) {
        _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(_fd);
            _fd = -1;
        }
    }
    ~Connection() {
        if (_fd >= 0) ::close(_fd);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Connection(Connection&& other) noexcept : _fd(other._fd) { other._fd = -1; }

    bool connected() const { return _fd >= 0; }
    int fd() const { return _fd; }

    bool Send(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t n = ::send(_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }

    // Reads what arrives until the server closes the connection or `limit` passes.
    std::string ReadUntilClosed(std::chrono::milliseconds limit = 10s) {
        std::string received;
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (ReadSome(received, deadline) > 0) {
        }
        return received;
    }

    // Reads until `received` holds `bytes` bytes, the server closes, or `limit` passes.
    std::string ReadAtLeast(size_t bytes, std::chrono::milliseconds limit = 10s) {
        std::string received;
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (received.size() < bytes && ReadSome(received, deadline) > 0) {
        }
        return received;
    }

    // Reads until what arrived holds `text`, the server closes, or `limit` passes.
    std::string ReadUntil(std::string_view text, std::chrono::milliseconds limit = 10s) {
        std::string received;
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (received.find(text) == std::string::npos && ReadSome(received, deadline) > 0) {
        }
        return received;
    }
    // Reads until an answer's head (up to its blank line) has arrived.
    std::string ReadHead(std::chrono::milliseconds limit = 10s) { return ReadUntil("\r\n\r\n", limit); }

    // True when the server has closed the connection (checked without waiting; pending bytes are read).
    bool ClosedByServer() {
        std::string ignored;
        int got;
        while ((got = ReadSome(ignored, std::chrono::steady_clock::now())) > 0) ignored.clear();
        return got == 0;
    }

private:
    // 1: bytes read; 0: the peer closed or failed; -1: nothing by the deadline.
    int ReadSome(std::string& into, std::chrono::steady_clock::time_point deadline) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        pollfd p{_fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count()))) <= 0) return -1;
        char chunk[65536];
        ssize_t n = ::recv(_fd, chunk, sizeof chunk, 0);
        if (n <= 0) return 0;
        into.append(chunk, static_cast<size_t>(n));
        return 1;
    }

    int _fd = -1;
};

struct Answer {
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;                            // everything after the head

    std::string Header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

// Splits one answer ("HTTP/1.1 206 Partial Content\r\n...\r\n\r\nbody").
inline Answer Parse(const std::string& raw) {
    Answer answer;
    size_t headEnd = raw.find("\r\n\r\n");
    if (raw.rfind("HTTP/1.", 0) != 0 || headEnd == std::string::npos) return answer;
    answer.status = std::atoi(raw.c_str() + 9);
    answer.body = raw.substr(headEnd + 4);
    for (size_t line = raw.find("\r\n") + 2; line < headEnd;) {
        size_t end = raw.find("\r\n", line);
        std::string text = raw.substr(line, end - line);
        line = end + 2;
        size_t colon = text.find(':');
        if (colon == std::string::npos) continue;
        std::string name = text.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        size_t value = text.find_first_not_of(' ', colon + 1);
        answer.headers[name] = value == std::string::npos ? "" : text.substr(value);
    }
    return answer;
}

// "METHOD target HTTP/1.1" with a Host header, the extra header lines given, and "Connection: close".
inline std::string RequestText(const std::string& method, std::string_view target,
                               const std::vector<std::string>& headers = {}) {
    std::string text = method + " " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (auto& h : headers) text += h + "\r\n";
    return text + "Connection: close\r\n\r\n";
}

// One request on a connection of its own; the whole answer once the server closes it.
inline Answer Request(int port, const std::string& method, std::string_view target,
                      const std::vector<std::string>& headers = {}) {
    Connection connection(port);
    if (!connection.connected() || !connection.Send(RequestText(method, target, headers))) return {};
    return Parse(connection.ReadUntilClosed());
}

}  // namespace RawHttp
