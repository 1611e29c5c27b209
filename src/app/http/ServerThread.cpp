// App::ServerThread: starts and stops a bound server's accept loop.
#include "app/http/ServerThread.h"

#include <chrono>

#include "app/http/BoundedHttpServer.h"

namespace App {

ServerThread::ServerThread() = default;

ServerThread::~ServerThread() {
    Stop();
}

void ServerThread::Run(std::unique_ptr<BoundedHttpServer> server, int port) {
    _server = std::move(server);
    _port = port;
    _thread = std::thread([s = _server.get()] { s->listen_after_bind(); });
    // stop() only takes effect once the accept loop runs; wait for it so a quick Stop cannot be lost.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!_server->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void ServerThread::Stop() {
    if (!_server) return;
    _server->Stop();
    if (_thread.joinable()) _thread.join();
    _server.reset();
    _port = 0;
}

}  // namespace App
