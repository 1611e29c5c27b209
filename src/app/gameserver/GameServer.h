// App::GameServer: the demo game server: TCP frames on a ServerNode, the HTTP endpoint, timed pushes.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/gameserver/logic/GameLogic.h"
#include "app/gameserver/logic/HttpSessions.h"
#include "net/sockets/ServerNode.h"

namespace App {

struct GameServerOptions {
    std::string host = "127.0.0.1";
    int port = 9100;
    int httpPort = -1;        // -1: the TCP port + 1, or a free one when the TCP port is 0
    double pushSeconds = 10;  // 0 or less: no pushes
};

class GameServer : public Net::Sockets::ServerNode {
public:
    using LogLine = std::function<void(const std::string& line)>;

    // log receives one line per connection, message, push and HTTP request (from several threads).
    GameServer(const GameServerOptions& options, LogLine log);
    ~GameServer() override;

    // Listens on both ports and logs "listening on HOST:PORT" and "http listening on HOST:PORT";
    // false with `error` set when either cannot listen.
    bool Start(std::string& error);
    // Waits up to `wait` for connection events, dispatches them and sends a push when one is due.
    void RunOnce(std::chrono::milliseconds wait);
    // RunOnce until stop is set.
    void Run(const std::atomic<bool>& stop);

    uint16_t Port() const { return ListenPort(); }
    int HttpPort() const { return _httpPort; }
    const Game::GameLogic& Logic() const { return _logic; }

protected:
    void OnAccept(Net::Sockets::Network& network, Net::Sockets::NetworkEventArgs& args) override;
    void OnClose(Net::Sockets::Network& network, Net::Sockets::NetworkEventArgs& args) override;
    void OnReceiveMessage(Net::Sockets::NetworkEventArgs& args) override;

private:
    void SendAll(std::vector<Game::Outgoing>& out);

    GameServerOptions _options;
    LogLine _log;
    Game::GameLogic _logic;
    Game::HttpSessions _sessions;
    std::map<const Net::Sockets::Socket*, Game::ConnectionId> _ids;
    std::map<Game::ConnectionId, Net::Sockets::SocketPtr> _sockets;
    Game::ConnectionId _nextId = 1;
    std::chrono::steady_clock::time_point _nextPush;
    httplib::Server _http;
    std::thread _httpThread;
    int _httpPort = 0;
};

}  // namespace App
