// The content server over cpp-httplib: one mount point, whose path checks keep requests inside the root.
#include "app/serve/ContentServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <filesystem>

namespace App {

std::string FormatRequestRecord(const ContentRequestRecord& r) {
    return r.remoteAddress + ":" + std::to_string(r.remotePort) + " " + r.method + " " + r.path + " " +
           std::to_string(r.status) + " " + std::to_string(r.bodyBytes);
}

ContentServer::ContentServer(std::string root) : _root(std::move(root)) {}

ContentServer::~ContentServer() {
    Stop();
}

bool ContentServer::Start(const std::string& host, int port) {
    if (_server) {
        _error = "already serving";
        return false;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(_root, ec)) {
        _error = "not a folder: " + _root;
        return false;
    }
    auto server = std::make_unique<httplib::Server>();
    // Only the mount point answers: anything outside the root, or not a file, is a 404.
    if (!server->set_mount_point("/", _root)) {
        _error = "cannot serve the folder " + _root;
        return false;
    }
    // Clients fetch many files in a row; let them keep one connection for all of them. An idle connection
    // is closed after a short while, since Stop waits for every open connection to end.
    server->set_keep_alive_max_count(1000);
    server->set_keep_alive_timeout(2);
    // Address reuse for quick restarts, but not httplib's default port sharing: a second server on a
    // taken port must fail instead of splitting the requests with the first.
    server->set_socket_options([](socket_t sock) {
        int on = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    });
    server->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        if (!_logger) return;
        _logger(ContentRequestRecord{req.remote_addr, req.remote_port, req.method, req.path, res.status,
                                     res.body.size()});
    });
    int bound = port == 0 ? server->bind_to_any_port(host) : (server->bind_to_port(host, port) ? port : -1);
    if (bound <= 0) {
        _error = "cannot listen on " + host + ":" + std::to_string(port);
        return false;
    }
    _server = std::move(server);
    _port = bound;
    _thread = std::thread([s = _server.get()] { s->listen_after_bind(); });
    // stop() only takes effect once the accept loop runs; wait for it so a quick Stop cannot be lost.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!_server->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void ContentServer::Stop() {
    if (!_server) return;
    _server->stop();
    if (_thread.joinable()) _thread.join();
    _server.reset();
    _port = 0;
}

}  // namespace App
