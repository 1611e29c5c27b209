// The game client: sending thread and sends.
#include "net/sockets/GameClient.h"

namespace Net::Sockets {

GameClient::GameClient(const std::string& ip, int32_t port, int32_t sendingMessageInterval)
    : ClientNode(ip, port) {
    // Set during construction, so the interval is in place before Init starts the sending thread.
    _network->SetSendingMessageInterval(sendingMessageInterval);
}

void GameClient::Init() {
    ClientNode::Init();
    _network->InitSyncSendingThread();
}

void GameClient::Send(Bytes message) {
    // The by-value parameter is moved on, so a caller passing an rvalue avoids a copy.
    _network->Send(_socket, std::make_unique<Bytes>(std::move(message)));
}

}  // namespace Net::Sockets
