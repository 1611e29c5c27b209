// The node's event pump: taking queued events from the processor and handing them out in order.
#include "net/sockets/Node.h"

#include "net/sockets/MessageProcessor.h"
#include "net/sockets/Network.h"

namespace Net::Sockets {

// Moves events from the message processor into a local queue and hands them out in arrival order.
// BeginPump takes a batch and returns the running total taken, which serves as the end of that
// pump's share. NextEvent compares this with the count handed out, and Dispatch routes an event by
// type.
uint64_t Node::BeginPump() {
    size_t before = _pendingEvents.size();
    _messageProcessor->TryDequeueEvents(_pendingEvents);
    _takenEvents += _pendingEvents.size() - before;
    return _takenEvents;
}

// The counters only grow: with 5 events taken and 3 handed out, a pump whose end is 5 gets two
// more, even if a nested pump has queued others behind them.
bool Node::NextEvent(std::shared_ptr<NetworkEventArgs>& args, uint64_t end) {
    if (_dispatchedEvents >= end || _pendingEvents.empty()) return false;
    args = std::move(_pendingEvents.front());
    _pendingEvents.pop_front();
    ++_dispatchedEvents;
    return true;
}

bool Node::NextEvent(std::shared_ptr<NetworkEventArgs>& args) {
    if (_pendingEvents.empty()) {
        // Retries while the processor still reports events. With 5 taken and 5 handed out, a batch
        // of 3 returns 8, and 8 > 5 ends the loop.
        while (_messageProcessor->CatchedEventCounts() > 0)
            if (BeginPump() > _dispatchedEvents) break;
    }
    return NextEvent(args, _takenEvents);
}

void Node::Dispatch(NetworkEventArgs& args) {
    switch (args.Type) {
        case NetworkEventType::Accept:
            _network->OnAccept(args);
            break;
        case NetworkEventType::Connect:
            _network->OnConnect(args);
            break;
        case NetworkEventType::ConnectFailed:
            _network->OnConnectFailed(args);
            break;
        case NetworkEventType::Disconnect:
            _network->OnDisconnect(args);
            break;
        case NetworkEventType::Receive:
            OnReceiveMessage(args);
            // An event without a message releases no held bytes.
            if (args.Message)
                _network->Dispatched(args.Socket, static_cast<int64_t>(args.Message->Data.size()) +
                                                      MessageProcessor::MESSAGE_CONTENT_LENGTH_SIZE);
            break;
        case NetworkEventType::Close:
            _network->OnClose(args);
            break;
        default:
            break;
    }
}

}  // namespace Net::Sockets
