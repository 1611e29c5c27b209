// Net::Sockets::GameClient: a client node with a sending thread; sends complete frames as they are.
#pragma once

#include "net/Bytes.h"
#include "net/sockets/ClientNode.h"

namespace Net::Sockets {

class GameClient : public ClientNode {
public:
    GameClient(const std::string& ip, int32_t port, int32_t sendingMessageInterval);

    // The client node's Init, then the sending thread starts (before any connect).
    void Init() override;
    // Queues the bytes with the current socket (null when not connected, and then dropped).
    void Send(Bytes message);
};

}  // namespace Net::Sockets
