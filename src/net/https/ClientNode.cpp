// The HTTP client node and game client.
#include "net/https/ClientNode.h"

namespace Net::Https {

// Wires one MessageProcessor between two threads: the network queues replies into it on the HTTP
// thread, and Update hands them on in its caller's thread. Init prepares the network's buffer and
// record pool.
ClientNode::ClientNode(const std::string& ip, int32_t port) : _settings(2, 10240, ip, port, 5000) {
    _messageProcessor = std::make_shared<MessageProcessor>();
    _network = std::make_unique<Network>(_settings, _messageProcessor);
}

void ClientNode::Init() {
    _network->InitClient(_settings);
}

void ClientNode::Update() {
    // The count is read again each round, so replies queued while a handler runs are delivered in
    // this same call.
    while (_messageProcessor->CatchedMessageCounts() > 0) {
        std::shared_ptr<RawMessage> message;
        if (!_messageProcessor->TryDequeueMessage(message)) continue;
        OnReceiveMessage(*message);
    }
}

void GameClient::Send(const std::string& url, const Bytes* message, bool isKeepSession) {
    _network->Send(url, message, isKeepSession);
}

}  // namespace Net::Https
