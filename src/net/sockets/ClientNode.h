// Net::Sockets::ClientNode: a node that makes one connection at a time, with its "connecting" flag.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "net/sockets/Node.h"
#include "net/sockets/Settings.h"

namespace Net::Sockets {

class ClientNode : public Node {
public:
    // The bytes of received frames (headers included) that Update has not dispatched yet: past this the
    // connection is not read, so TCP holds the rest back, until Update brings them down to half of it.
    static constexpr int64_t RECEIVE_HOLD_LIMIT = 4 * 1024 * 1024;

    // Settings (NumIO 2, BufferSize 8192, ip, port, Timeout 0); a non-numeric ip fails here.
    ClientNode(const std::string& ip, int32_t port);

    NodeType GetNodeType() const override { return NodeType::Client; }
    // Subscribes the handlers below to the network's events, then initialises the network.
    void Init() override;
    // Connects unless a connect is already pending.
    void Start() override;
    // Dispatches, on this thread, the events queued when it began; later ones wait for the next Update.
    void Update() override;

    bool TrySetConnectingFlag();
    bool IsConnecting() const { return _connectingFlag.load() == 1; }
    void ResetConnectingFlag() { _connectingFlag.exchange(0); }
    // Closes the current connection; its Disconnect and Close events come on a later Update.
    void Disconnect();

    virtual void OnConnect(Network& network, NetworkEventArgs& args);
    virtual void OnConnectFailed(Network& network, NetworkEventArgs& args);
    virtual void OnDisconnect(Network& network, NetworkEventArgs& args);
    virtual void OnClose(Network& network, NetworkEventArgs& args);

    const SocketPtr& CurrentSocket() const { return _socket; }

protected:
    ClientSettings _settings;
    std::atomic<int32_t> _connectingFlag{0};
    SocketPtr _socket;
};

}  // namespace Net::Sockets
