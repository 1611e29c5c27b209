// Net::Sockets::ServerNode: a node that listens and accepts up to 100 connections at once.
#pragma once

#include <cstdint>
#include <string>

#include "net/Bytes.h"
#include "net/sockets/Node.h"
#include "net/sockets/Settings.h"

namespace Net::Sockets {

class ServerNode : public Node {
public:
    // Settings (NumConnections 100, NumIO 50, BufferSize 8192, port, Backlog 100): 150 receive operations.
    // Listens on bindAddress, loopback unless told otherwise; port 0 picks a free port (see ListenPort).
    explicit ServerNode(int32_t port, const std::string& bindAddress = "127.0.0.1");

    NodeType GetNodeType() const override { return NodeType::Server; }
    // Subscribes the handlers below, initialises the network, starts its sending thread and listens.
    void Init() override;
    // Drains the event queue and dispatches every event on this thread.
    void Update() override;

    virtual void OnAccept(Network& network, NetworkEventArgs& args);
    virtual void OnDisconnect(Network& network, NetworkEventArgs& args);
    virtual void OnClose(Network& network, NetworkEventArgs& args);

    // Closes one accepted connection; a null socket does nothing.
    void Disconnect(const SocketPtr& socket);
    // Queues a complete frame for one accepted connection; frames to one network go out one at a time.
    void Send(const SocketPtr& socket, Bytes message);

    bool IsListening() const { return _network->IsListening(); }
    uint16_t ListenPort() const { return _network->ListenPort(); }

protected:
    ServerSettings _settings;
};

}  // namespace Net::Sockets
