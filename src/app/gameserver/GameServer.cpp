// The demo game server: framing and connection bookkeeping around GameLogic, and the HTTP endpoint.
#include "app/gameserver/GameServer.h"

#include <algorithm>

#include "app/gameserver/logic/LogText.h"
#include "app/http/BoundedHttpServer.h"
#include "net/Protocol.h"

namespace App {

using Net::Sockets::Network;
using Net::Sockets::NetworkEventArgs;

namespace {
// Set by the endpoint's handler, which logs its own line; the access logger writes one for the rest.
thread_local bool t_requestLogged = false;

// std::to_string writes six decimals, which are trimmed here: 2.5 goes from "2.500000" to "2.5",
// and 60 from "60.000000" to "60." and then "60". Trimming stops at the point, so the zero of 60
// itself survives.
std::string Seconds(double seconds) {
    std::string text = std::to_string(seconds);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}
}  // namespace

GameServer::GameServer(const GameServerOptions& options, LogLine log)
    : ServerNode(options.port, options.host),
      _options(options),
      _log(std::move(log)),
      _sessions(options.sessions),
      _http(std::make_unique<BoundedHttpServer>(options.http)) {}

GameServer::~GameServer() {
    // Stop comes before join because the thread sits in listen_after_bind until the server is
    // stopped. The join must finish before members go away: the handlers use `_sessions` and
    // `_log` through `this`. The thread is not joinable when Listen failed early or was never
    // called.
    _http->Stop();
    if (_httpThread.joinable()) _httpThread.join();
}

bool GameServer::Listen(std::string& error) {
    GetNetwork().SetReceiveHoldLimit(_options.maxHeldBytes);
    Init();
    if (!IsListening()) {
        error = "cannot listen on " + _options.host + ":" + std::to_string(_options.port);
        return false;
    }
    // Only the upper bound is checked, because a negative value is valid and asks for the
    // automatic choice below.
    if (_options.httpPort > 65535) {
        error = "no HTTP port " + std::to_string(_options.httpPort) + ": ports are 0 to 65535";
        return false;
    }
    // Idle kept-alive connections end after a second, so that stopping does not wait long for them.
    _http->set_keep_alive_timeout(1);
    // The pattern takes every path, so unknown ones also reach `_sessions`, which answers 404 and
    // supplies the log line. This runs on an HTTP server thread: it may use `_sessions`, which
    // locks itself, but not `_logic` or `_connections`, which have no lock and belong to the
    // thread calling RunOnce.
    _http->Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        auto reply = _sessions.Handle(req.path, req.get_header_value("Cookie"), req.body);
        res.status = reply.status;
        if (!reply.setCookie.empty()) res.set_header("Set-Cookie", reply.setCookie);
        res.set_content(reply.body, reply.contentType.c_str());
        _log(reply.log);
        t_requestLogged = true;
    });
    _http->set_logger(
        [this](const httplib::Request& req, const httplib::Response& res) { LogHttp(req, res); });
    // With httpPort -1, TCP port 9100 gives 9101, while 0 and 65535 give 0, meaning any free port.
    // An explicit httpPort is used as it is, 0 included.
    int wanted = _options.httpPort >= 0
                     ? _options.httpPort
                     : (_options.port == 0 || _options.port >= 65535 ? 0 : _options.port + 1);
    // Both ways of binding report failure as a value that is not positive, so one test below
    // covers them.
    _httpPort = wanted == 0 ? _http->bind_to_any_port(_options.host)
                            : (_http->bind_to_port(_options.host, wanted) ? wanted : -1);
    if (_httpPort <= 0) {
        error = "cannot listen for HTTP on " + _options.host + ":" + std::to_string(wanted);
        return false;
    }
    _httpThread = std::thread([this] { _http->listen_after_bind(); });
    // A stop before the loop runs would be missed by cpp-httplib and leave the thread listening.
    for (int i = 0; i < 5000 && !_http->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The first push is due one full period after listening starts, not at once.
    _nextPush = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(_options.pushSeconds));
    // A numeric IPv6 host is bracketed to keep its colons apart from the port: "::1" is logged as
    // "[::1]:9100".
    std::string host =
        _options.host.find(':') == std::string::npos ? _options.host : "[" + _options.host + "]";
    _log("listening on " + host + ":" + std::to_string(Port()));
    _log("http listening on " + host + ":" + std::to_string(_httpPort));
    return true;
}

void GameServer::LogHttp(const httplib::Request& req, const httplib::Response& res) {
    // The flag is read and cleared in one step. Server threads answer many requests, so a flag
    // left set would suppress the line of a later refused request on the same thread.
    if (std::exchange(t_requestLogged, false)) return;
    // Refused before the handler ran (a body over the cap, a malformed request) or not a POST. The peer's
    // words are written bare only when they are what they should be.
    auto bare = [](const std::string& text, size_t limit, auto allowed) {
        // An empty, overlong or unexpected text is quoted instead: "POST" is written bare, "post"
        // is not.
        bool plain = !text.empty() && text.size() <= limit && std::all_of(text.begin(), text.end(), allowed);
        return plain ? text : Game::Quoted(text, limit);
    };
    // The declared length is preferred because a body refused for its size need not have been
    // stored, and `req.body` would then not show what was sent.
    std::string bytes = req.has_header("Content-Length") ? req.get_header_value("Content-Length")
                                                         : std::to_string(req.body.size());
    _log("http " + bare(req.method, 16, [](char c) { return c >= 'A' && c <= 'Z'; }) + " " +
         Game::Quoted(req.path) + " " + bare(bytes, 20, [](char c) { return c >= '0' && c <= '9'; }) +
         " bytes " + std::to_string(res.status));
}

void GameServer::RunOnce(std::chrono::milliseconds wait) {
    auto now = Clock::now();
    if (_options.pushSeconds > 0) {
        // The wait is cut short so that a push is not late: with 40 ms to go, a wait of 100 ms
        // becomes 40, and an overdue push makes it 0.
        auto untilPush = std::chrono::duration_cast<std::chrono::milliseconds>(_nextPush - now);
        if (untilPush < wait)
            wait = untilPush < std::chrono::milliseconds(0) ? std::chrono::milliseconds(0) : untilPush;
    }
    GetMessageProcessor().WaitForEvents(wait);
    Update();
    // The clock is read again because waiting and dispatching took time; the earlier value would
    // judge idleness and the push too early.
    now = Clock::now();
    if (_options.idleSeconds > 0) CloseIdle(now);
    if (_options.pushSeconds > 0 && now >= _nextPush) {
        // The period is added to the planned time, not to the present, so delays do not add up: a
        // push planned for 10 s but sent at 10.3 s is still followed by one at 20 s. After a long
        // stall, each call sends one missed push until the schedule has caught up.
        _nextPush +=
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(_options.pushSeconds));
        std::vector<Game::Outgoing> out;
        // Clients get wall-clock time, while the schedule uses the steady clock and is unaffected
        // by clock changes.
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
    // The raw pointer is a usable key because the Connection below holds the socket until OnClose
    // removes both entries.
    _ids[args.Socket.get()] = id;
    auto writer = ConnectionWriter::Open(args.Socket, _options.maxQueuedBytes, _options.keepAlive);
    // `lastFrame` starts at the accept time, so a client that never sends anything is also closed
    // as idle.
    _connections[id] = Connection{args.Socket, std::move(writer), Clock::now(), false};
    _log(_logic.Connected(id, args.Socket->RemoteAddress()));
}

void GameServer::OnClose(Network&, NetworkEventArgs& args) {
    auto it = _ids.find(args.Socket.get());
    // A socket that never got an id has nothing to clean up and is not logged.
    if (it == _ids.end()) return;
    Game::ConnectionId id = it->second;
    _ids.erase(it);
    _connections.erase(id);
    _log(_logic.Closed(id));
}

void GameServer::OnReceiveMessage(NetworkEventArgs& args) {
    ServerNode::OnReceiveMessage(args);
    auto it = _ids.find(args.Socket.get());
    if (it == _ids.end() || !args.Message) return;
    auto connection = _connections.find(it->second);
    // Frames still arriving after the server has dropped a connection are ignored, so they cause
    // no replies.
    if (connection == _connections.end() || connection->second.closing) return;
    // Any whole frame counts as activity, even one that the logic then rejects.
    connection->second.lastFrame = Clock::now();
    std::vector<Game::Outgoing> out;
    const auto& body = args.Message->Data;
    _log(_logic.Received(it->second, body.data(), body.size(), out));
    SendAll(out);
}

void GameServer::SendAll(std::vector<Game::Outgoing>& out) {
    for (auto& message : out) SendTo(message.to, PB::Protocol::SerializeWithLength(0, message.body));
}

void GameServer::SendTo(Game::ConnectionId id, Net::Bytes frame) {
    auto it = _connections.find(id);
    // A recipient may have been dropped earlier in the same SendAll; its remaining messages are
    // discarded here.
    if (it == _connections.end() || it->second.closing) return;
    switch (it->second.writer->Write(std::move(frame))) {
        case ConnectionWriter::Result::Queued:
            return;
        case ConnectionWriter::Result::Full:
            Drop(id, it->second,
                 "more than " + std::to_string(_options.maxQueuedBytes) + " bytes queued and not read");
            return;
        case ConnectionWriter::Result::Closed:
            it->second.closing = true;  // a write failed: the connection is ending and its Close follows
            return;
    }
}

void GameServer::Drop(Game::ConnectionId id, Connection& connection, const std::string& why) {
    _log("drop #" + std::to_string(id) + ": " + why + ", disconnected");
    // Only the mark is set here; the map entry stays until OnClose. CloseIdle depends on that, as
    // it calls Drop while iterating over `_connections`. The mark also keeps a connection from
    // being dropped and logged twice.
    connection.closing = true;
    Disconnect(connection.socket);
}

void GameServer::CloseIdle(Clock::time_point now) {
    auto limit =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(_options.idleSeconds));
    for (auto& [id, connection] : _connections)
        if (!connection.closing && now - connection.lastFrame > limit)
            Drop(id, connection, "no frame for " + Seconds(_options.idleSeconds) + " s");
}

}  // namespace App
