// Framing received bytes into Receive events, and the queue they cross to the main thread through.
#include "net/sockets/MessageProcessor.h"

#include "net/FrameCutter.h"
#include "net/sockets/AsyncUserToken.h"
#include "net/sockets/SocketOperation.h"

namespace Net::Sockets {

bool MessageProcessor::ReceiveMessage(SocketOperation& operation) {
    auto token = operation.UserToken;
    if (!token) return false;
    // The frames of one receive are queued together: one lock for the batch, not one per frame.
    auto& received = _received;
    received.clear();  // left over only if the last cut threw
    bool keep = FrameCutter::Receive(
        token->ReceiveBuffer, operation.Buffer() + operation.Offset(), operation.BytesTransferred,
        AsyncUserToken::RECEIVE_BUFFER_MAX_SIZE, [&](const uint8_t* body, int32_t length) {
            received.push_back(std::make_shared<NetworkEventArgs>(
                NetworkEventType::Receive, token, std::make_shared<RawMessage>(body, 0, length)));
        });
    if (!received.empty()) {
        _catchedEvents.EnqueueAll(received);
        Wake();
    }
    return keep;
}

void MessageProcessor::Wake() {
    // Waking costs a lock only while someone waits; the waiter registers before it checks the queue.
    if (_waiters.load() > 0) {
        { std::lock_guard lock(_waitLock); }
        _queued.notify_all();
    }
}

void MessageProcessor::EnqueueEvent(std::shared_ptr<NetworkEventArgs> args) {
    _catchedEvents.Enqueue(std::move(args));
    Wake();
}

bool MessageProcessor::WaitForEvents(std::chrono::milliseconds timeout) {
    _waiters.fetch_add(1);
    {
        std::unique_lock lock(_waitLock);
        _queued.wait_for(lock, timeout, [&] { return _catchedEvents.Count() > 0; });
    }
    _waiters.fetch_sub(1);
    return _catchedEvents.Count() > 0;
}

}  // namespace Net::Sockets
