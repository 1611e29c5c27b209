// HTTP servers on 127.0.0.1 for tests: any cpp-httplib server served on a free port, and a one-route one.
#pragma once

#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace TestSupport {

// Serves `server`, its routes already set, on a free loopback port from a thread of its own; destroying
// this stops it. The server must outlive it.
class LoopbackServing {
public:
    explicit LoopbackServing(httplib::Server& server) : _server(server) {
        port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
        // stop() before the listener runs would be lost: wait (bounded) until it runs.
        for (int i = 0; i < 5000 && !_server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~LoopbackServing() {
        _server.stop();
        _thread.join();
    }
    LoopbackServing(const LoopbackServing&) = delete;
    LoopbackServing& operator=(const LoopbackServing&) = delete;

    std::string Url(const std::string& path, const char* scheme = "http") const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + path;
    }

    int port = 0;

private:
    httplib::Server& _server;
    std::thread _thread;
};

// A fixed status and body at one path.
class LoopbackHttpServer {
public:
    LoopbackHttpServer(const std::string& path, int status, std::string body)
        : serving(Route(server, path, status, std::move(body))), port(serving.port) {}
    std::string url() const { return serving.Url("/"); }

    httplib::Server server;
    LoopbackServing serving;  // after the server: it stops before the server goes
    int port;

private:
    static httplib::Server& Route(httplib::Server& server, const std::string& path, int status,
                                  std::string body) {
        server.Get(path, [status, body](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_content(body, "text/plain");
        });
        server.set_keep_alive_max_count(1);  // no idle connection keeps stop() waiting
        return server;
    }
};

}  // namespace TestSupport
