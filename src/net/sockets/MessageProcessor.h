// Net::Sockets::MessageProcessor: cuts received bytes into Receive events and holds the event queue.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "net/ThreadSafedQueue.h"
#include "net/sockets/NetworkEventArgs.h"

namespace Net::Sockets {

class SocketOperation;

class MessageProcessor {
public:
    static constexpr int32_t MESSAGE_CONTENT_LENGTH_SIZE = 4;

    virtual ~MessageProcessor() = default;

    // Appends the bytes just received to the token's accumulator and queues every complete frame as a
    // Receive event; false when the stream must be closed (an announced length below 0 or above
    // RECEIVE_BUFFER_MAX_SIZE).
    virtual bool ReceiveMessage(SocketOperation& operation);

    // From completion threads and the sending thread.
    void EnqueueEvent(std::shared_ptr<NetworkEventArgs> args);
    // Main thread.
    bool TryDequeueEvent(std::shared_ptr<NetworkEventArgs>& args) { return _catchedEvents.TryDequeue(args); }
    int32_t CatchedEventCounts() const { return _catchedEvents.Count(); }
    // Main thread: takes every queued event at once, oldest first.
    bool TryDequeueEvents(std::deque<std::shared_ptr<NetworkEventArgs>>& events) {
        return _catchedEvents.TryDequeueAll(events);
    }

    // For a host with nothing else to do between pumps (the game server): blocks until an event is
    // queued or the time-out passes; true if events are queued.
    bool WaitForEvents(std::chrono::milliseconds timeout);

private:
    void Wake();

    ThreadSafedQueue<NetworkEventArgs> _catchedEvents;
    // The frames of the receive being cut; kept between receives so its storage is reused. Receives of
    // one network run on its one I/O thread.
    std::deque<std::shared_ptr<NetworkEventArgs>> _received;
    std::mutex _waitLock;
    std::condition_variable _queued;
    std::atomic<int> _waiters{0};
};

}  // namespace Net::Sockets
