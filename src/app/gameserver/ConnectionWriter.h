// App::ConnectionWriter: one accepted connection's bounded outgoing queue, written on its I/O thread with
// asynchronous writes, so a peer that does not read holds up nobody else.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

#include "net/Bytes.h"
#include "net/sockets/Socket.h"

namespace App {

// TCP keep-alive for accepted connections: a peer that vanished is found after about idle + interval *
// count seconds of silence; data it never acknowledges ends the connection after userTimeout.
struct KeepAlive {
    int idleSeconds = 30;
    int intervalSeconds = 5;
    int count = 3;
    int userTimeoutMilliseconds = 45000;
};

class ConnectionWriter : public std::enable_shared_from_this<ConnectionWriter> {
public:
    enum class Result { Queued, Full, Closed };

    // Turns keep-alive on for the connection (on its I/O thread) and returns its writer.
    static std::shared_ptr<ConnectionWriter> Open(Net::Sockets::SocketPtr socket, size_t maxQueuedBytes,
                                                  const KeepAlive& keepAlive);

    // Any thread: queues one whole frame. Full, queueing nothing, when the bytes not yet taken by the socket
    // would pass the bound (a frame that finds the queue empty is always taken, however large); Closed once
    // a write failed.
    Result Write(Net::Bytes frame);
    size_t QueuedBytes() const;

    // Use Open.
    ConnectionWriter(Net::Sockets::SocketPtr socket, size_t maxQueuedBytes);

private:
    void Flush();  // I/O thread
    void Written(std::error_code error);

    static constexpr size_t kMaxFramesPerWrite = 64;

    const Net::Sockets::SocketPtr _socket;
    const size_t _maxQueuedBytes;
    mutable std::mutex _lock;
    std::deque<Net::Bytes> _queue;     // waiting for the next write
    std::vector<Net::Bytes> _writing;  // the write outstanding (I/O thread)
    size_t _queuedBytes = 0;           // waiting and being written
    bool _flushing = false;            // a flush is posted or a write is outstanding
    bool _failed = false;
};

}  // namespace App
