// Net::Https::ClientNode and GameClient: the HTTP client the game session posts through.
#pragma once

#include <cstdint>
#include <string>

#include "net/Bytes.h"
#include "net/https/Node.h"
#include "net/sockets/Settings.h"

namespace Net::Https {

class ClientNode : public Node {
public:
    // Settings (NumIO 2, BufferSize 10240, ip, port, Timeout 5000); a non-numeric ip fails here. The address
    // takes no part in requests: each goes to the URL it is sent to.
    ClientNode(const std::string& ip, int32_t port);

    NodeType GetNodeType() const override { return NodeType::Client; }
    void Init() override;
    // Hands every queued reply to OnReceiveMessage, until none is left.
    void Update() override;

protected:
    ClientSettings _settings;
};

class GameClient : public ClientNode {
public:
    using ClientNode::ClientNode;

    // Blocks until the request has finished; message may be null (no body).
    void Send(const std::string& url, const Bytes* message, bool isKeepSession);
};

}  // namespace Net::Https
