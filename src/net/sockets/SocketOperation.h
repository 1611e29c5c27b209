// SocketOperation: a reusable asynchronous socket operation carrying a buffer slice, a token and its result.
#pragma once

#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>

#include "net/sockets/Socket.h"

namespace Net::Sockets {

class AsyncUserToken;

enum class SocketAsyncOperation { None, Accept, Connect, Receive, Send };

// The start calls return false when the operation finished at once: Completed is then not invoked and
// the caller processes the result itself. Otherwise Completed runs later on the I/O thread. Only one
// operation is outstanding per object, and the pending handler keeps the object alive. Objects are made
// with std::make_shared.
class SocketOperation : public std::enable_shared_from_this<SocketOperation> {
public:
    using CompletedHandler = std::function<void(SocketOperation& operation)>;

    void SetBuffer(uint8_t* buffer, int32_t offset, int32_t count) {
        _buffer = buffer;
        _offset = offset;
        _count = count;
    }
    void SetBuffer(int32_t offset, int32_t count) {
        _offset = offset;
        _count = count;
    }
    uint8_t* Buffer() const { return _buffer; }
    int32_t Offset() const { return _offset; }
    int32_t Count() const { return _count; }

    // Connects socket (opened, not connected) to RemoteEndPoint. A connect with no answer within timeout
    // completes with asio::error::timed_out; it completes exactly once either way.
    bool ConnectAsync(Socket& socket, std::chrono::milliseconds timeout);
    // Destroys the connect deadline's timer (network teardown, once the I/O thread has stopped, so that no
    // asio object outlives the running of its context).
    void ReleaseDeadline() { _deadline.reset(); }
    // Receives into the buffer slice; at most this many results in a row finish at once before one is
    // made to wait on the I/O loop, so one busy connection cannot starve the others.
    bool ReceiveAsync(Socket& socket);
    // Accepts into AcceptSocket (a new, unopened socket on the same context).
    bool AcceptAsync(asio::ip::tcp::acceptor& acceptor);

    CompletedHandler Completed;
    std::shared_ptr<AsyncUserToken> UserToken;
    SocketPtr AcceptSocket;
    asio::ip::tcp::endpoint RemoteEndPoint;
    SocketAsyncOperation LastOperation = SocketAsyncOperation::None;
    std::error_code SocketError;  // success is the empty error
    int32_t BytesTransferred = 0;

    static constexpr int MAX_IMMEDIATE_RECEIVES = 16;

private:
    void Complete(std::error_code ec, size_t bytes);
    asio::mutable_buffer Slice() const;
    void WaitAndReceive(asio::ip::tcp::socket& native);
    void WaitForConnect(asio::ip::tcp::socket& native, std::chrono::milliseconds timeout);

    uint8_t* _buffer = nullptr;
    int32_t _offset = 0;
    int32_t _count = 0;
    int _immediateReceives = 0;
    // Connect deadline, used on the I/O thread only.
    std::optional<asio::steady_timer> _deadline;
    bool _connectFinished = false;
    bool _connectTimedOut = false;
};

}  // namespace Net::Sockets
