// The node's event pump: taking queued events from the processor and handing them out in order.
#include "net/sockets/Node.h"

namespace Net::Sockets {

uint64_t Node::BeginPump() {
    size_t before = _pendingEvents.size();
    _messageProcessor->TryDequeueEvents(_pendingEvents);
    _takenEvents += _pendingEvents.size() - before;
    return _takenEvents;
}

bool Node::NextEvent(std::shared_ptr<NetworkEventArgs>& args, uint64_t end) {
    if (_dispatchedEvents >= end || _pendingEvents.empty()) return false;
    args = std::move(_pendingEvents.front());
    _pendingEvents.pop_front();
    ++_dispatchedEvents;
    return true;
}

bool Node::NextEvent(std::shared_ptr<NetworkEventArgs>& args) {
    if (_pendingEvents.empty()) {
        while (_messageProcessor->CatchedEventCounts() > 0)
            if (BeginPump() > _dispatchedEvents) break;
    }
    return NextEvent(args, _takenEvents);
}

}  // namespace Net::Sockets
