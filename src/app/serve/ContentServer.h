// A static file server on one folder: GET of the files below it, one log record per request.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace App {

struct ContentRequestRecord {
    std::string remoteAddress;
    int remotePort = 0;  // tells connections apart: requests on one kept-alive connection share it
    std::string method;
    std::string path;
    int status = 0;
    size_t bodyBytes = 0;
};

// "127.0.0.1:50412 GET /a/b.txt 200 1234"
std::string FormatRequestRecord(const ContentRequestRecord& record);

class ContentServer {
public:
    // Called on the server's threads, once per answered request.
    using RequestLogger = std::function<void(const ContentRequestRecord&)>;

    explicit ContentServer(std::string root);
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    // Before Start.
    void SetRequestLogger(RequestLogger logger) { _logger = std::move(logger); }

    // Binds host:port (port 0: a free one) and serves on threads of its own until Stop. False, with the
    // reason in error(), when the root is not a folder or the address cannot be bound.
    bool Start(const std::string& host = "127.0.0.1", int port = 0);
    // Stops accepting, ends the open connections and waits for the server's threads.
    void Stop();

    int port() const { return _port; }
    const std::string& root() const { return _root; }
    const std::string& error() const { return _error; }

private:
    std::string _root;
    std::unique_ptr<httplib::Server> _server;
    std::thread _thread;
    RequestLogger _logger;
    int _port = 0;
    std::string _error;
};

}  // namespace App
