// A TCP connection's blocking send, shutdown and close, safe against the I/O thread's use of it.
#include "net/sockets/Socket.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <asio/post.hpp>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <mutex>

namespace Net::Sockets {

Socket::Socket(asio::io_context& io) : _io(io), _socket(std::in_place, io) {}

Socket::~Socket() = default;

void Socket::MarkConnected() {
    std::error_code ec;
    // Every send is one whole frame, so holding small segments back only delays messages.
    _socket->set_option(asio::ip::tcp::no_delay(true), ec);
    auto peer = _socket->remote_endpoint(ec);
    if (!ec) {
        auto address = peer.address();
        _remote = (address.is_v6() ? "[" + address.to_string() + "]" : address.to_string()) + ":" +
                  std::to_string(peer.port());
    }
    std::unique_lock lock(_fdLock);
    _fd = _socket->native_handle();
    _connected.store(true);
}

Socket::SendResult Socket::SendAll(const uint8_t* data, size_t size,
                                   std::chrono::milliseconds noProgressLimit) {
    if (_sendTimedOut.load()) return SendResult::TimedOut;  // the connection already ended for a stalled send
    std::shared_lock lock(_fdLock);
    if (_fd < 0) return SendResult::Failed;
    size_t sent = 0;
    std::optional<std::chrono::steady_clock::time_point> stalledSince;  // read the clock only when stalled
    while (sent < size) {
        ssize_t n = ::send(_fd, data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            stalledSince.reset();
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The peer is slow: wait until it can take more, for as long as the limit allows since the last
            // progress. A shutdown from any thread ends the wait.
            auto now = std::chrono::steady_clock::now();
            if (!stalledSince) stalledSince = now;
            auto left = *stalledSince + noProgressLimit - now;
            if (left <= std::chrono::steady_clock::duration::zero()) {
                _sendTimedOut.store(true);
                _connected.store(false);
                return SendResult::TimedOut;
            }
            auto wait = std::chrono::ceil<std::chrono::milliseconds>(left).count();
            pollfd p{_fd, POLLOUT, 0};
            if (::poll(&p, 1, static_cast<int>(std::min<int64_t>(wait, INT32_MAX))) < 0 && errno != EINTR)
                break;
            continue;
        }
        break;
    }
    if (sent == size) return SendResult::Sent;
    _connected.store(false);
    return SendResult::Failed;
}

void Socket::Shutdown() {
    std::shared_lock lock(_fdLock);
    if (_fd >= 0) ::shutdown(_fd, SHUT_RDWR);
}

void Socket::CloseSoon() {
    Shutdown();
    std::shared_lock lock(_fdLock);
    if (_released) return;
    asio::post(_io, [self = shared_from_this()] { self->Close(); });
}

void Socket::Close() {
    Shutdown();
    std::unique_lock lock(_fdLock);
    _connected.store(false);
    _fd = -1;
    if (_socket) {
        std::error_code ec;
        _socket->close(ec);
    }
}

void Socket::Release() {
    Close();
    std::unique_lock lock(_fdLock);
    _released = true;
    _socket.reset();
}

}  // namespace Net::Sockets
