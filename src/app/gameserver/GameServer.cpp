// The demo game server: framing and connection bookkeeping around GameLogic, and the HTTP endpoint.
#include "app/gameserver/GameServer.h"

#include "net/Protocol.h"

namespace App {

using Net::Sockets::Network;
using Net::Sockets::NetworkEventArgs;

GameServer::GameServer(const GameServerOptions& options, LogLine log)
    : ServerNode(options.port, options.host), _options(options), _log(std::move(log)) {}

GameServer::~GameServer() {
    _http.stop();
    if (_httpThread.joinable()) _httpThread.join();
}

bool GameServer::Start(std::string& error) {
    Init();
    if (!IsListening()) {
        error = "cannot listen on " + _options.host + ":" + std::to_string(_options.port);
        return false;
    }
    // Idle kept-alive connections end after a second, so that stopping does not wait long for them.
    _http.set_keep_alive_timeout(1);
    _http.Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        auto reply = _sessions.Handle(req.path, req.get_header_value("Cookie"), req.body);
        res.status = reply.status;
        if (!reply.setCookie.empty()) res.set_header("Set-Cookie", reply.setCookie);
        res.set_content(reply.body, reply.contentType.c_str());
        _log(reply.log);
    });
    int wanted = _options.httpPort >= 0 ? _options.httpPort : (_options.port == 0 ? 0 : _options.port + 1);
    _httpPort = wanted == 0 ? _http.bind_to_any_port(_options.host)
                            : (_http.bind_to_port(_options.host, wanted) ? wanted : -1);
    if (_httpPort <= 0) {
        error = "cannot listen for HTTP on " + _options.host + ":" + std::to_string(wanted);
        return false;
    }
    _httpThread = std::thread([this] { _http.listen_after_bind(); });
    // A stop before the loop runs would be missed by cpp-httplib and leave the thread listening.
    for (int i = 0; i < 5000 && !_http.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    _nextPush =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(_options.pushSeconds));
    _log("listening on " + _options.host + ":" + std::to_string(Port()));
    _log("http listening on " + _options.host + ":" + std::to_string(_httpPort));
    return true;
}

void GameServer::RunOnce(std::chrono::milliseconds wait) {
    auto now = std::chrono::steady_clock::now();
    if (_options.pushSeconds > 0) {
        auto untilPush = std::chrono::duration_cast<std::chrono::milliseconds>(_nextPush - now);
        if (untilPush < wait)
            wait = untilPush < std::chrono::milliseconds(0) ? std::chrono::milliseconds(0) : untilPush;
    }
    GetMessageProcessor().WaitForEvents(wait);
    Update();
    if (_options.pushSeconds > 0 && std::chrono::steady_clock::now() >= _nextPush) {
        _nextPush += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(_options.pushSeconds));
        std::vector<Game::Outgoing> out;
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
        _log(_logic.Push(ms, out));
        SendAll(out);
    }
}

void GameServer::Run(const std::atomic<bool>& stop) {
    while (!stop.load()) RunOnce(std::chrono::milliseconds(100));
}

void GameServer::OnAccept(Network&, NetworkEventArgs& args) {
    if (!args.Socket) return;
    Game::ConnectionId id = _nextId++;
    _ids[args.Socket.get()] = id;
    _sockets[id] = args.Socket;
    _log(_logic.Connected(id, args.Socket->RemoteAddress()));
}

void GameServer::OnClose(Network&, NetworkEventArgs& args) {
    auto it = _ids.find(args.Socket.get());
    if (it == _ids.end()) return;
    Game::ConnectionId id = it->second;
    _ids.erase(it);
    _sockets.erase(id);
    _log(_logic.Closed(id));
}

void GameServer::OnReceiveMessage(NetworkEventArgs& args) {
    ServerNode::OnReceiveMessage(args);
    auto it = _ids.find(args.Socket.get());
    if (it == _ids.end() || !args.Message) return;
    std::vector<Game::Outgoing> out;
    const auto& body = args.Message->Data;
    _log(_logic.Received(it->second, body.data(), body.size(), out));
    SendAll(out);
}

void GameServer::SendAll(std::vector<Game::Outgoing>& out) {
    for (auto& message : out) {
        auto socket = _sockets.find(message.to);
        if (socket == _sockets.end()) continue;
        Send(socket->second, PB::Protocol::SerializeWithLength(0, message.body));
    }
}

}  // namespace App
