// App::ServerThread: a bound BoundedHttpServer's accept loop on a thread of its own, until Stop.
#pragma once

#include <memory>
#include <thread>

namespace App {

class BoundedHttpServer;

class ServerThread {
public:
    ServerThread();
    ~ServerThread();  // stops
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;

    // Runs the accept loop of `server`, already bound to `port`, and returns once the loop runs.
    void Run(std::unique_ptr<BoundedHttpServer> server, int port);
    // Stops the server, ends its connections and waits for the loop; idempotent.
    void Stop();

    bool running() const { return _server != nullptr; }
    int port() const { return _port; }

private:
    std::unique_ptr<BoundedHttpServer> _server;
    std::thread _thread;
    int _port = 0;
};

}  // namespace App
