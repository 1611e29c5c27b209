// Starting connects, receives and accepts on asio, finishing at once when the result is already there.
#include "net/sockets/SocketOperation.h"

#include <sys/socket.h>

#include <asio/error.hpp>
#include <asio/post.hpp>
#include <cerrno>

namespace Net::Sockets {

namespace {
bool WouldBlock(const std::error_code& ec) {
    return ec == asio::error::would_block || ec == asio::error::try_again;
}
}  // namespace

void SocketOperation::Complete(std::error_code ec, size_t bytes) {
    // A remote close is a successful receive of 0 bytes.
    if (ec == asio::error::eof) ec.clear();
    SocketError = ec;
    BytesTransferred = static_cast<int32_t>(bytes);
}

bool SocketOperation::ConnectAsync(Socket& socket, std::chrono::milliseconds timeout) {
    LastOperation = SocketAsyncOperation::Connect;
    BytesTransferred = 0;
    auto& native = socket.Native();
    std::error_code ec;
    native.non_blocking(true, ec);
    if (ec) {
        Complete(ec, 0);
        return false;
    }
    if (::connect(native.native_handle(), RemoteEndPoint.data(),
                  static_cast<socklen_t>(RemoteEndPoint.size())) == 0) {
        Complete({}, 0);
        return false;
    }
    int err = errno;
    if (err != EINPROGRESS && err != EAGAIN && err != EINTR) {
        Complete(std::error_code(err, asio::error::get_system_category()), 0);
        return false;
    }
    // The wait and its deadline start together on the I/O thread, so that neither handler can run before
    // the other is armed.
    asio::post(native.get_executor(),
               [this, self = shared_from_this(), &native, timeout] { WaitForConnect(native, timeout); });
    return true;
}

void SocketOperation::WaitForConnect(asio::ip::tcp::socket& native, std::chrono::milliseconds timeout) {
    _connectFinished = false;
    _connectTimedOut = false;
    _deadline.emplace(native.get_executor());
    native.async_wait(
        asio::socket_base::wait_write, [this, self = shared_from_this(), &native](std::error_code waitError) {
            _connectFinished = true;
            if (_deadline) _deadline->cancel();
            if (!waitError) {
                int soError = 0;
                socklen_t len = sizeof soError;
                if (::getsockopt(native.native_handle(), SOL_SOCKET, SO_ERROR, &soError, &len) != 0)
                    soError = errno;
                if (soError != 0) waitError = std::error_code(soError, asio::error::get_system_category());
            } else if (waitError == asio::error::operation_aborted && _connectTimedOut) {
                waitError = asio::error::timed_out;
            }
            Complete(waitError, 0);
            if (Completed) Completed(*this);
        });
    _deadline->expires_after(timeout);
    _deadline->async_wait([this, self = shared_from_this(), &native](std::error_code timerError) {
        // A deadline that fired after the wait finished (both queued at once) must not touch the socket,
        // which may serve the connection by now.
        if (timerError || _connectFinished) return;
        _connectTimedOut = true;
        std::error_code ignored;
        native.cancel(ignored);  // the wait completes with operation_aborted and reports the time-out
    });
}

bool SocketOperation::ReceiveAsync(Socket& socket) {
    LastOperation = SocketAsyncOperation::Receive;
    if (!socket.HasNative()) {
        Complete(asio::error::bad_descriptor, 0);
        return false;
    }
    auto& native = socket.Native();
    std::error_code ec;
    // asio remembers the mode; setting it on every receive would cost a system call each time.
    if (!native.non_blocking()) native.non_blocking(true, ec);
    if (ec) {
        Complete(ec, 0);
        return false;
    }
    if (_immediateReceives >= MAX_IMMEDIATE_RECEIVES) {
        // Enough results in a row: let the I/O loop serve others first. asio's receive reads at once if
        // the bytes are there (and posts the result), or waits.
        _immediateReceives = 0;
        native.async_read_some(Slice(), [this, self = shared_from_this()](std::error_code ec, size_t n) {
            Complete(ec, n);
            if (Completed) Completed(*this);
        });
        return true;
    }
    size_t n = native.read_some(Slice(), ec);
    if (!WouldBlock(ec)) {
        ++_immediateReceives;
        Complete(ec, n);
        return false;
    }
    _immediateReceives = 0;
    WaitAndReceive(native);
    return true;
}

asio::mutable_buffer SocketOperation::Slice() const {
    return asio::buffer(_buffer + _offset, static_cast<size_t>(_count < 0 ? 0 : _count));
}

void SocketOperation::WaitAndReceive(asio::ip::tcp::socket& native) {
    // Wait for readability, then read. The caller has just found the socket empty; asio's own receive would
    // try another read first, taking the socket's kernel lock (contending with the sending thread) for
    // nothing.
    native.async_wait(asio::socket_base::wait_read,
                      [this, self = shared_from_this(), &native](std::error_code ec) {
                          size_t n = 0;
                          if (!ec) {
                              n = native.read_some(Slice(), ec);
                              if (WouldBlock(ec)) return WaitAndReceive(native);  // woken without data
                          }
                          Complete(ec, n);
                          if (Completed) Completed(*this);
                      });
}

bool SocketOperation::AcceptAsync(asio::ip::tcp::acceptor& acceptor) {
    LastOperation = SocketAsyncOperation::Accept;
    BytesTransferred = 0;
    std::error_code ec;
    acceptor.non_blocking(true, ec);
    if (!ec) acceptor.accept(AcceptSocket->Native(), ec);
    if (!WouldBlock(ec)) {
        Complete(ec, 0);
        return false;
    }
    acceptor.async_accept(AcceptSocket->Native(),
                          [this, self = shared_from_this()](std::error_code acceptError) {
                              Complete(acceptError, 0);
                              if (Completed) Completed(*this);
                          });
    return true;
}

}  // namespace Net::Sockets
