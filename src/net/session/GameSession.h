// GameSession: the one object through which scripts talk to the game server, over TCP and HTTP.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "net/Bytes.h"
#include "net/CallbackList.h"
#include "net/https/ClientNode.h"
#include "net/session/CS2LuaProtocol.h"
#include "net/sockets/GameClientProxy.h"

class GameSession {
public:
    using ProtocolList = std::vector<std::shared_ptr<CS2LuaProtocol>>;

    // The singleton, created on first use (main thread).
    static GameSession& Instance();

    GameSession();
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Connects over TCP with a new client, unless the current one is still connecting (then only the
    // stored values change). A non-numeric ip fails here, after the old client was disconnected.
    void Login(const std::string& ip, int32_t port, const std::string& username, const std::string& password);
    // Replaces the HTTP client (its cookies and undelivered replies go with it).
    void LoginByHttp(const std::string& ip, int32_t port, const std::string& username,
                     const std::string& password);

    bool IsConnecting() const;
    bool IsConnected() const { return _curState.load() == GameSessionState::CONNECTED; }
    GameSessionState CurrentState() const { return _curState.load(); }

    // Pumps the TCP client, then the HTTP client: events and replies reach scripts only through this.
    void Update();

    // Frames the body (the id is not transmitted) and sends it.
    void SendProtocol(int32_t id, const Net::Bytes& body);
    // Sends a complete frame while connected; does nothing otherwise.
    void Send(const Net::Bytes& frame);
    void Send(Net::Bytes&& frame);
    // Posts the bytes to url if an HTTP client exists; blocks until the reply is read or the request failed.
    void Send(const std::string& url, const Net::Bytes& body, bool isKeepSession);
    void SendProtocolByHttp(const std::string& url, int32_t id, const Net::Bytes& body, bool isKeepSession);
    // Posts the UTF-8 bytes of param (no body when null), not keeping the session.
    void SendHttp(const std::string& url, const std::optional<std::string>& param);
    // Disconnects the TCP client; the HTTP client is not touched.
    void Close();

    // The bodies received since the previous call, oldest first. The list stays as it is until the next
    // call, which empties it and makes it the receiving list again.
    std::shared_ptr<const ProtocolList> GetProtocols();
    void ClearReceivedProtocols();

    std::string Ip;
    int32_t Port = 0;
    std::string Username;
    std::string Password;
    std::string ServerName;

private:
    void OnStateChanged(GameSessionState state);
    void OnTcpReceive(Net::Sockets::NetworkEventArgs& args);
    void OnHttpReceive(Net::RawMessage& message);
    void Append(int32_t id, const Net::Bytes& data);
    // Stops the client's events from reaching this session and lets it go once no pump uses it.
    void Retire(std::unique_ptr<GameClientProxy> client);

    std::unique_ptr<GameClientProxy> _clientProxy;
    std::unique_ptr<Net::Https::GameClient> _httpClient;
    std::atomic<GameSessionState> _curState{GameSessionState::DEFAULT};
    std::shared_ptr<ProtocolList> _recvProtocolList;
    std::shared_ptr<ProtocolList> _sendProtocolList;
    std::mutex _protocolListLock;

    Net::CallbackList<>::Subscription _receiveSubscription = 0;
    Net::CallbackList<>::Subscription _stateSubscription = 0;
    Net::CallbackList<>::Subscription _httpSubscription = 0;
    int _pumping = 0;                                        // Update calls on the stack
    std::vector<std::unique_ptr<GameClientProxy>> _retired;  // dropped while being pumped
};
