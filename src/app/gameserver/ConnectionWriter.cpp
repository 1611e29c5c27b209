// Writing one connection's queued frames with asio on its I/O thread, and its keep-alive options.
#include "app/gameserver/ConnectionWriter.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <asio/post.hpp>
#include <asio/write.hpp>

namespace App {

ConnectionWriter::ConnectionWriter(Net::Sockets::SocketPtr socket, size_t maxQueuedBytes)
    : _socket(std::move(socket)), _maxQueuedBytes(maxQueuedBytes) {}

std::shared_ptr<ConnectionWriter> ConnectionWriter::Open(Net::Sockets::SocketPtr socket,
                                                         size_t maxQueuedBytes, const KeepAlive& keepAlive) {
    // The asio object belongs to the I/O thread, where it may also be closed: set the options there.
    asio::post(socket->Context(), [socket, keepAlive] {
        if (!socket->HasNative() || !socket->Native().is_open()) return;
        std::error_code ec;
        socket->Native().set_option(asio::socket_base::keep_alive(true), ec);
        int fd = socket->Native().native_handle();
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &keepAlive.idleSeconds, sizeof(int));
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &keepAlive.intervalSeconds, sizeof(int));
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &keepAlive.count, sizeof(int));
        ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &keepAlive.userTimeoutMilliseconds, sizeof(int));
    });
    return std::make_shared<ConnectionWriter>(std::move(socket), maxQueuedBytes);
}

ConnectionWriter::Result ConnectionWriter::Write(Net::Bytes frame) {
    {
        std::lock_guard lock(_lock);
        if (_failed) return Result::Closed;
        if (_queuedBytes > 0 && _queuedBytes + frame.size() > _maxQueuedBytes) return Result::Full;
        _queuedBytes += frame.size();
        _queue.push_back(std::move(frame));
        if (_flushing) return Result::Queued;  // the write outstanding takes it next
        _flushing = true;
    }
    asio::post(_socket->Context(), [self = shared_from_this()] { self->Flush(); });
    return Result::Queued;
}

size_t ConnectionWriter::QueuedBytes() const {
    std::lock_guard lock(_lock);
    return _queuedBytes;
}

void ConnectionWriter::Flush() {
    std::vector<asio::const_buffer> buffers;
    {
        std::lock_guard lock(_lock);
        if (_failed) return;
        while (!_queue.empty() && _writing.size() < kMaxFramesPerWrite) {
            _writing.push_back(std::move(_queue.front()));
            _queue.pop_front();
        }
        if (_writing.empty()) {
            _flushing = false;
            return;
        }
        for (const auto& frame : _writing) buffers.emplace_back(frame.data(), frame.size());
    }
    if (!_socket->HasNative()) return Written(asio::error::bad_descriptor);
    // Completes when every byte is written or the connection fails (a close from the server included).
    asio::async_write(_socket->Native(), buffers,
                      [self = shared_from_this()](std::error_code error, size_t) { self->Written(error); });
}

void ConnectionWriter::Written(std::error_code error) {
    {
        std::lock_guard lock(_lock);
        for (const auto& frame : _writing) _queuedBytes -= frame.size();
        _writing.clear();
        if (error) {
            _failed = true;
            _queue.clear();
            _queuedBytes = 0;
            _flushing = false;
        } else if (_queue.empty()) {
            _flushing = false;
            return;
        }
    }
    // A failed write ends the connection; the pending receive then reports Disconnect and Close.
    if (error) return _socket->Shutdown();
    Flush();
}

}  // namespace App
