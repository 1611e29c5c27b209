// App::BoundedHttpServer: cpp-httplib's server with every request head read whole, within a deadline, apart
// from the workers, request bodies capped, and a stop that ends every open connection at once.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/http/HttpLimits.h"

namespace App {

// Heads are gathered by one thread that polls every waiting connection, so slow or drip-fed heads hold no
// worker; a connection reaches a worker only with a complete head, and returns to the gatherer between
// kept-alive requests. Use Stop, not stop().
class BoundedHttpServer : public httplib::Server {
public:
    explicit BoundedHttpServer(HttpLimits limits = {});
    ~BoundedHttpServer() override;
    BoundedHttpServer(const BoundedHttpServer&) = delete;
    BoundedHttpServer& operator=(const BoundedHttpServer&) = delete;

    // Before listening: runs on each parsed request before it is routed, and may change it.
    void SetRequestSetup(std::function<void(httplib::Request&)> setup) { _setup = std::move(setup); }

    // As cpp-httplib's, with a listen backlog of the system's maximum instead of its 5, so that a burst of
    // connections is not turned away.
    bool bind_to_port(const std::string& host, int port, int socket_flags = 0);
    int bind_to_any_port(const std::string& host, int socket_flags = 0);

    // Stops listening and ends every connection, waiting or served; idempotent. The listening thread
    // (listen_after_bind) returns soon after.
    void Stop();

    // Observations for tests.
    size_t WaitingConnections() const { return _waitingCount.load(); }
    size_t ConnectionsCutForTime() const { return _cutForTime.load(); }

private:
    struct Waiting;
    class BufferedStream;

    // Called by cpp-httplib's accept loop for each accepted socket: hands it to the gatherer.
    bool process_and_close_socket(socket_t sock) override;
    void Gather();
    void Wake();
    void Serve(std::shared_ptr<Waiting> connection);
    void ToGatherer(std::shared_ptr<Waiting> connection);
    static void CloseSocket(socket_t sock);

    const HttpLimits _limits;
    std::function<void(httplib::Request&)> _setup;
    std::atomic<bool> _stopping{false};
    std::atomic<size_t> _waitingCount{0};
    std::atomic<size_t> _cutForTime{0};
    int _wake[2] = {-1, -1};  // a pipe that ends the gatherer's poll

    std::mutex _lock;
    std::vector<std::shared_ptr<Waiting>> _incoming;  // handed over, not yet seen by the gatherer
    std::set<socket_t> _served;                       // sockets a worker is on

    std::unique_ptr<httplib::ThreadPool> _workers;
    std::thread _gatherer;
};

}  // namespace App
