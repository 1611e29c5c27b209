// Net::Sockets::Socket: one TCP connection, shared by its receive operation, the node and queued events.
#pragma once

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>

namespace Net::Sockets {

// The asio object is used only on its network's I/O thread (or before the connection is shared, or after
// that thread stopped). Other threads reach the connection through the descriptor, guarded so that it is
// never used after close: a blocking send (the sending thread), shutdown (any thread).
class Socket : public std::enable_shared_from_this<Socket> {
public:
    explicit Socket(asio::io_context& io);
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // I/O thread.
    asio::ip::tcp::socket& Native() { return *_socket; }
    bool HasNative() const { return _socket.has_value(); }
    // The connection is established: caches the descriptor and the peer's address.
    void MarkConnected();
    // The last receive failed: the socket no longer reports itself connected.
    void MarkBroken() { _connected.store(false); }
    // Shuts down both directions and closes; failures ignored; idempotent.
    void Close();
    // Close and destroy the asio object; the husk stays valid for holders (network teardown).
    void Release();

    // Any thread.
    // The I/O thread's context: work on the asio object from elsewhere is posted here.
    asio::io_context& Context() { return _io; }
    // Received frames its node has not dispatched yet, in bytes (kept where the network bounds them).
    int64_t AddHeldBytes(int64_t delta) { return _heldBytes.fetch_add(delta) + delta; }
    // Whether its receive waits for the node to dispatch; Exchange returns the previous state.
    bool ReceiveHeld() const { return _receiveHeld.load(); }
    bool ExchangeReceiveHeld(bool held) { return _receiveHeld.exchange(held); }
    enum class SendResult { Sent, Failed, TimedOut };
    // Sends the whole array, blocking while the peer is slow. Failed when the connection failed; TimedOut
    // when not one byte could go out for noProgressLimit, and from then on for every send on this socket.
    // Either way the socket no longer reports itself connected.
    SendResult SendAll(const uint8_t* data, size_t size, std::chrono::milliseconds noProgressLimit);
    // Shuts down both directions (wakes a blocked send and the pending receive); failures ignored.
    void Shutdown();
    // Closes on the I/O thread after shutting down here.
    void CloseSoon();
    bool Connected() const { return _connected.load(); }
    // "address:port" of the peer, or empty before the connection exists.
    const std::string& RemoteAddress() const { return _remote; }

private:
    asio::io_context& _io;
    std::optional<asio::ip::tcp::socket> _socket;
    mutable std::shared_mutex _fdLock;
    int _fd = -1;            // guarded by _fdLock; -1 once closed
    bool _released = false;  // guarded by _fdLock
    std::atomic<bool> _connected{false};
    std::atomic<bool> _sendTimedOut{false};
    std::atomic<int64_t> _heldBytes{0};
    std::atomic<bool> _receiveHeld{false};
    std::string _remote;
};

using SocketPtr = std::shared_ptr<Socket>;

}  // namespace Net::Sockets
