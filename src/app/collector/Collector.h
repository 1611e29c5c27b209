// App::Collector: the loopback analytics collector. Takes POSTed batches of up to 1 MiB and hands one JSON
// line per event to its sink.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/http/ServerThread.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace App {

struct CollectorRequestRecord {
    std::string remoteAddress;
    int remotePort = 0;
    std::string method;
    std::string path;
    int status = 0;
    size_t events = 0;
    std::string error;  // why a batch was refused
};

class Collector {
public:
    static constexpr size_t MaxBatchBytes = 1 << 20;

    // The sink takes the lines of one batch at a time, in the order the batches were read; the logger one
    // record per answered request. Both are called on the server's threads.
    using Sink = std::function<void(const std::vector<std::string>& lines)>;
    using RequestLogger = std::function<void(const CollectorRequestRecord&)>;

    explicit Collector(Sink sink);
    ~Collector();
    Collector(const Collector&) = delete;
    Collector& operator=(const Collector&) = delete;

    void SetRequestLogger(RequestLogger logger) { _logger = std::move(logger); }  // before Start

    // Listens on 127.0.0.1:port (0: a free one) on threads of its own until Stop. False, with the reason in
    // error(), when the port is outside 0..65535 or cannot be bound.
    bool Start(int port);
    void Stop();

    int port() const { return _listener.port(); }
    const std::string& error() const { return _error; }

private:
    ServerThread _listener;
    Sink _sink;
    std::mutex _sinkLock;  // one batch's lines stay together
    RequestLogger _logger;
    std::string _error;
};

// `127.0.0.1:50412 POST "/" 200 3 events`, or the reason after the status of a refused batch.
std::string FormatCollectorRecord(const CollectorRequestRecord& record);

}  // namespace App
