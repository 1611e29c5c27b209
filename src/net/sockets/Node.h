// Net::Sockets::Node: the main-thread face of one network; drains its processor's events once per frame.
#pragma once

#include <deque>
#include <memory>

#include "net/CallbackList.h"
#include "net/sockets/MessageProcessor.h"
#include "net/sockets/Network.h"
#include "net/sockets/NodeType.h"

namespace Net::Sockets {

class Node;
using ReceiveMessageCallback = CallbackList<Node&, NetworkEventArgs&>;

class Node {
public:
    virtual ~Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    virtual NodeType GetNodeType() const { return NodeType::Unknown; }
    virtual NodeTag GetNodeTag() const { return NodeTag::Untagged; }
    virtual void Init() {}
    virtual void Start() {}
    virtual void Update() {}
    // Invokes OnReceiveMessageEvent with this node and the event.
    virtual void OnReceiveMessage(NetworkEventArgs& args) { OnReceiveMessageEvent.Invoke(*this, args); }

    ReceiveMessageCallback OnReceiveMessageEvent;

    Network& GetNetwork() { return *_network; }
    MessageProcessor& GetMessageProcessor() { return *_messageProcessor; }

protected:
    Node() = default;

    // The next event to dispatch, oldest first: taken from the processor a batch at a time. A pump
    // started from inside a handler goes on with the same batch, so the order holds.
    bool NextEvent(std::shared_ptr<NetworkEventArgs>& args) {
        if (_pendingEvents.empty()) {
            while (_messageProcessor->CatchedEventCounts() > 0)
                if (_messageProcessor->TryDequeueEvents(_pendingEvents)) break;
            if (_pendingEvents.empty()) return false;
        }
        args = std::move(_pendingEvents.front());
        _pendingEvents.pop_front();
        return true;
    }

    std::deque<std::shared_ptr<NetworkEventArgs>> _pendingEvents;

    std::shared_ptr<MessageProcessor> _messageProcessor;
    std::unique_ptr<Network> _network;  // declared after the processor it shares, so it goes first
};

}  // namespace Net::Sockets
