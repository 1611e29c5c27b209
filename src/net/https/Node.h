// Net::Https::Node: the main-thread face of one HTTP network.
#pragma once

#include <memory>

#include "net/CallbackList.h"
#include "net/RawMessage.h"
#include "net/https/MessageProcessor.h"
#include "net/https/Network.h"
#include "net/https/NodeType.h"

namespace Net::Https {

// Declared ahead of its definition because the callback alias below already names Node&.
class Node;
using ReceiveMessageCallback = CallbackList<Node&, RawMessage&>;

// The lifecycle hooks do nothing until a derived node overrides them.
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
    virtual void OnReceiveMessage(RawMessage& message) { OnReceiveMessageEvent.Invoke(*this, message); }

    ReceiveMessageCallback OnReceiveMessageEvent;

    // The constructor leaves both pointers null, so a derived class must fill them before either
    // getter is called.
    Network& GetNetwork() { return *_network; }
    MessageProcessor& GetMessageProcessor() { return *_messageProcessor; }

protected:
    Node() = default;

    std::shared_ptr<MessageProcessor> _messageProcessor;
    // Declared after the processor, so it is destroyed first, while this node still holds the
    // processor.
    std::unique_ptr<Network> _network;
};

}  // namespace Net::Https
