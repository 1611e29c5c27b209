// The client node: connecting flag, handlers and the main-thread event pump.
#include "net/sockets/ClientNode.h"

namespace Net::Sockets {

ClientNode::ClientNode(const std::string& ip, int32_t port) : _settings(2, 8192, ip, port, 0) {
    _messageProcessor = std::make_shared<MessageProcessor>();
    _network = std::make_unique<Network>(_settings, _messageProcessor);
    _network->SetReceiveHoldLimit(RECEIVE_HOLD_LIMIT);
}

void ClientNode::Init() {
    // Through the virtual slots, so that overrides take effect.
    _network->OnConnectEvent.Add([this](Network& n, NetworkEventArgs& a) { OnConnect(n, a); });
    _network->OnConnectFailedEvent.Add([this](Network& n, NetworkEventArgs& a) { OnConnectFailed(n, a); });
    _network->OnDisconnectEvent.Add([this](Network& n, NetworkEventArgs& a) { OnDisconnect(n, a); });
    _network->OnCloseEvent.Add([this](Network& n, NetworkEventArgs& a) { OnClose(n, a); });
    _network->InitClient(_settings);
}

bool ClientNode::TrySetConnectingFlag() {
    int32_t expected = 0;
    return _connectingFlag.compare_exchange_strong(expected, 1);
}

void ClientNode::Start() {
    if (TrySetConnectingFlag()) _network->Connect(_settings);
}

void ClientNode::Update() {
    // Only the events queued when the pump began: a server that floods the connection cannot hold the
    // frame, and what it sends meanwhile waits for the next Update.
    const uint64_t end = BeginPump();
    std::shared_ptr<NetworkEventArgs> event;
    while (NextEvent(event, end)) Dispatch(*event);
}

void ClientNode::Disconnect() {
    if (!_socket) return;
    _network->CloseClientSocket(_socket);
    _socket = nullptr;
}

void ClientNode::OnConnect(Network&, NetworkEventArgs& args) {
    _socket = args.Socket;
    _connectingFlag.exchange(0);
}

void ClientNode::OnConnectFailed(Network&, NetworkEventArgs&) {
    _socket = nullptr;
    _connectingFlag.exchange(0);
}

void ClientNode::OnDisconnect(Network&, NetworkEventArgs&) {
    _socket = nullptr;
}

void ClientNode::OnClose(Network&, NetworkEventArgs&) {
    _socket = nullptr;
}

}  // namespace Net::Sockets
