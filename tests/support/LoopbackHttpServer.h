// A one-route HTTP server on 127.0.0.1 for tests: a fixed status and body at one path, on a free port.
#pragma once

#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace TestSupport {

class LoopbackHttpServer {
public:
    LoopbackHttpServer(const std::string& path, int status, std::string body) {
        server.Get(path, [status, body](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_content(body, "text/plain");
        });
        server.set_keep_alive_max_count(1);  // no idle connection keeps stop() waiting
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // stop() before the listener runs would be lost: wait (bounded) until it runs.
        for (int i = 0; i < 500 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~LoopbackHttpServer() {
        server.stop();
        thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }

    httplib::Server server;
    int port = 0;
    std::thread thread;
};

}  // namespace TestSupport
