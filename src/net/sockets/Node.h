// Net::Sockets::Node: the main-thread face of one network; drains its processor's events once per frame.
#pragma once

#include <cstdint>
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

    // Starts one pump: takes every event queued so far (behind those a running pump still holds) and
    // returns the end of this pump's share, for NextEvent. Events queued after this wait for the next pump,
    // so a peer that keeps sending cannot hold one pump, and the frame, for good.
    uint64_t BeginPump();
    // The next event of the pump whose share ends at `end`, oldest first; false once the share is
    // dispatched. A pump started from inside a handler takes the events behind the running one's share, so
    // the order holds, and the running pump stops at its own share.
    bool NextEvent(std::shared_ptr<NetworkEventArgs>& args, uint64_t end);
    // Without a share: takes further events a batch at a time until the queue is empty.
    bool NextEvent(std::shared_ptr<NetworkEventArgs>& args);
    // Hands one event to its network's handler (a received message to OnReceiveMessage, then frees its
    // room in the connection's hold so a held receive goes on).
    void Dispatch(NetworkEventArgs& args);

    std::deque<std::shared_ptr<NetworkEventArgs>> _pendingEvents;  // taken from the processor, not dispatched
    uint64_t _takenEvents = 0;                                     // events ever taken from the processor
    uint64_t _dispatchedEvents = 0;                                // events ever handed out by NextEvent

    std::shared_ptr<MessageProcessor> _messageProcessor;
    std::unique_ptr<Network> _network;  // declared after the processor it shares, so it goes first
};

}  // namespace Net::Sockets
