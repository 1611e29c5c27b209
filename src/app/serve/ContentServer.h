// A static file server on one folder: GET and HEAD of the regular files inside it, streamed, with byte
// ranges; one log record per request.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/http/HttpLimits.h"
#include "app/http/ServerThread.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace App {

struct ContentRequestRecord {
    std::string remoteAddress;
    int remotePort = 0;  // tells connections apart: requests on one kept-alive connection share it
    std::string method;
    std::string path;  // decoded, as the client sent it
    int status = 0;
    uint64_t bodyBytes = 0;  // body bytes sent (fewer than announced when the transfer was cut)
};

// `127.0.0.1:50412 GET "/a/b.txt" 200 1234`: the path quoted with its quotes, backslashes and control bytes
// escaped, so that a record is one line whatever the client sent ("-" for a field a malformed head lacks).
std::string FormatRequestRecord(const ContentRequestRecord& record);

class ContentServer {
public:
    // Called on the server's threads, once per answered request.
    using RequestLogger = std::function<void(const ContentRequestRecord&)>;

    explicit ContentServer(std::string root, HttpLimits limits = {});
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    // Before Start.
    void SetRequestLogger(RequestLogger logger) { _logger = std::move(logger); }

    // Binds host:port (port 0: a free one) and serves on threads of its own until Stop. False, with the
    // reason in error(), when the root is not a folder, the port is outside 0..65535 or the address
    // cannot be bound.
    bool Start(const std::string& host = "127.0.0.1", int port = 0);
    // Stops accepting, closes the open connections, cuts answers under way and waits for the threads.
    void Stop();

    int port() const { return _listener.port(); }
    const std::string& root() const { return _root; }
    const std::string& error() const { return _error; }

private:
    void Answer(const httplib::Request& request, httplib::Response& response) const;
    void Log(const httplib::Request& request, const httplib::Response& response) const;

    std::string _root;
    std::filesystem::path _canonicalRoot;
    HttpLimits _limits;
    ServerThread _listener;
    RequestLogger _logger;
    std::string _error;
};

}  // namespace App
