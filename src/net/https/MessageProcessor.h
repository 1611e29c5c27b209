// Net::Https::MessageProcessor: queues HTTP reply bodies for the main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "net/RawMessage.h"
#include "net/ThreadSafedQueue.h"

namespace Net {
class HttpAsyncEventArgs;
}

namespace Net::Https {

class MessageProcessor {
public:
    // Kept for symmetry with the socket processor; HTTP replies are not framed.
    static constexpr int32_t MESSAGE_CONTENT_LENGTH_SIZE = 4;

    virtual ~MessageProcessor() = default;

    // Copies the BytesTransferred bytes of the reply into a new RawMessage and queues it.
    virtual void ReceiveMessage(HttpAsyncEventArgs& args);
    void EnqueueEvent(std::shared_ptr<RawMessage> message) { _catchedEvents.Enqueue(std::move(message)); }
    bool TryDequeueMessage(std::shared_ptr<RawMessage>& message) {
        return _catchedEvents.TryDequeue(message);
    }
    int32_t CatchedMessageCounts() const { return _catchedEvents.Count(); }

private:
    ThreadSafedQueue<RawMessage> _catchedEvents;
};

}  // namespace Net::Https
