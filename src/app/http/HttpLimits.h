// App::HttpLimits: what the project's HTTP servers allow one connection and one request.
#pragma once

#include <chrono>
#include <cstddef>

namespace App {

struct HttpLimits {
    // A request head must be complete within this time of the connection's accept or, on a kept-alive
    // connection, of the request's first byte. cpp-httplib's own time-outs bound each read, not the head.
    std::chrono::milliseconds headTimeout{10000};
    size_t maxHeadBytes = 64 * 1024;         // a longer head closes the connection
    size_t maxBodyBytes = 10 * 1024 * 1024;  // a declared length above gets 413 unread; a chunked body is cut
    size_t maxWaitingConnections = 1000;     // connections waiting for a head; later ones are closed
    size_t workers = 8;                      // threads that run requests whose heads are complete
};

}  // namespace App
