// App::GameServer: the demo game server: TCP frames on a ServerNode, the HTTP endpoint, timed pushes.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "app/gameserver/ConnectionWriter.h"
#include "app/gameserver/logic/GameLogic.h"
#include "app/gameserver/logic/HttpSessions.h"
#include "app/http/HttpLimits.h"
#include "net/sockets/ServerNode.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace App {

class BoundedHttpServer;

struct GameServerOptions {
    std::string host = "127.0.0.1";
    int port = 9100;
    int httpPort = -1;        // -1: the TCP port + 1, or a free one when the TCP port is 0 or 65535
    double pushSeconds = 10;  // 0 or less: no pushes
    double idleSeconds = 60;  // a connection that sends no whole frame for this long is closed; 0: never
    // Replies a connection's socket has not taken yet; one more frame past this closes the connection.
    size_t maxQueuedBytes = 1024 * 1024;
    // Received frames the loop has not dispatched yet; past this the connection is not read until it has.
    int64_t maxHeldBytes = 64 * 1024;
    KeepAlive keepAlive{};
    HttpLimits http{};
    Game::HttpSessionLimits sessions{};
};

class GameServer : public Net::Sockets::ServerNode {
public:
    using LogLine = std::function<void(const std::string& line)>;
    using Clock = std::chrono::steady_clock;

    // log receives one line per connection, message, push and HTTP request (from several threads).
    // Throws ArgumentError for a host that is no numeric address or a port outside 0..65535.
    GameServer(const GameServerOptions& options, LogLine log);
    ~GameServer() override;

    // Listens on both ports and logs "listening on HOST:PORT" and "http listening on HOST:PORT";
    // false with `error` set when either cannot listen.
    bool Listen(std::string& error);
    // Waits up to `wait` for connection events, dispatches them, closes idle connections and sends a push
    // when one is due.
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
    struct Connection {
        Net::Sockets::SocketPtr socket;
        std::shared_ptr<ConnectionWriter> writer;
        Clock::time_point lastFrame;
        bool closing = false;  // the server ended it; its Close event is still to come
    };

    void SendAll(std::vector<Game::Outgoing>& out);
    void SendTo(Game::ConnectionId id, Net::Bytes frame);
    void Drop(Game::ConnectionId id, Connection& connection, const std::string& why);
    void CloseIdle(Clock::time_point now);
    void LogHttp(const httplib::Request& req, const httplib::Response& res);

    GameServerOptions _options;
    LogLine _log;
    Game::GameLogic _logic;
    Game::HttpSessions _sessions;
    std::map<const Net::Sockets::Socket*, Game::ConnectionId> _ids;
    std::map<Game::ConnectionId, Connection> _connections;
    Game::ConnectionId _nextId = 1;
    Clock::time_point _nextPush;
    std::unique_ptr<BoundedHttpServer> _http;
    std::thread _httpThread;
    int _httpPort = 0;
};

}  // namespace App
