// A TCP connection's blocking send, shutdown and close, safe against the I/O thread's use of it.
#include "net/sockets/Socket.h"

#include <poll.h>
#include <sys/socket.h>

#include <asio/post.hpp>
#include <cerrno>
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

bool Socket::SendAll(const uint8_t* data, size_t size) {
    std::shared_lock lock(_fdLock);
    if (_fd < 0) return false;
    size_t sent = 0;
    while (sent < size) {
        ssize_t n = ::send(_fd, data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The peer is slow: wait until it can take more. A shutdown from any thread ends the wait.
            pollfd p{_fd, POLLOUT, 0};
            if (::poll(&p, 1, -1) < 0 && errno != EINTR) break;
            continue;
        }
        break;
    }
    if (sent == size) return true;
    _connected.store(false);
    return false;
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
