// The collector's server: POST of any path reads a batch (counting the body against the cap, chunked or
// not), other methods are refused unread.
#include "app/collector/Collector.h"

#include <sys/socket.h>

#include <chrono>

#include "app/collector/CollectorBatch.h"
#include "app/gameserver/logic/LogText.h"
#include "app/http/BoundedHttpServer.h"

namespace App {

namespace {
// The stream may carry a little more than the body (chunk framing); the body itself is counted exactly.
constexpr size_t kStreamSlack = 64 * 1024;

// Whether the request this worker thread answers was logged by the batch handler (one at a time per thread).
thread_local bool tLogged = false;

bool IsPlainMethod(const std::string& method) {
    return !method.empty() && method.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos;
}
}  // namespace

Collector::Collector(Sink sink) : _sink(std::move(sink)) {}

Collector::~Collector() {
    Stop();
}

bool Collector::Start(int port) {
    if (_listener.running()) {
        _error = "already collecting";
        return false;
    }
    if (port < 0 || port > 65535) {
        _error = "not a port: " + std::to_string(port);
        return false;
    }
    HttpLimits limits;
    limits.maxBodyBytes = MaxBatchBytes + kStreamSlack;
    auto server = std::make_unique<BoundedHttpServer>(limits);
    // Not httplib's default port sharing: a second collector on a taken port must fail.
    server->set_socket_options([](socket_t sock) {
        int on = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    });
    server->set_keep_alive_max_count(1000);
    server->set_keep_alive_timeout(5);
    server->set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
        tLogged = false;
        if (request.method == "POST") return httplib::Server::HandlerResponse::Unhandled;
        response.status = 405;  // answered before any body is read
        response.set_header("Allow", "POST");
        return httplib::Server::HandlerResponse::Handled;
    });
    server->Post(".*", [this](const httplib::Request& request, httplib::Response& response,
                              const httplib::ContentReader& reader) {
        std::string body;
        bool tooLarge = false;
        bool read = reader([&](const char* data, size_t length) {
            if (tooLarge || body.size() + length > MaxBatchBytes) {
                tooLarge = true;  // read on (up to the stream's cap) so the answer reaches the client
                return true;
            }
            body.append(data, length);
            return true;
        });
        CollectorBatch batch;
        if (tooLarge || response.status == 413) {
            batch = CollectorBatch{413, "the batch is over " + std::to_string(MaxBatchBytes) + " bytes", {}};
        } else if (!read) {
            batch = CollectorBatch{400, "the body was cut short", {}};
        } else {
            batch = ReadCollectorBatch(body);
        }
        response.status = batch.status;
        if (batch.status == 200) {
            {
                std::lock_guard lock(_sinkLock);
                if (_sink) _sink(batch.lines);
            }
            response.set_content("{\"events\":" + std::to_string(batch.lines.size()) + "}",
                                 "application/json");
        } else {
            response.set_content(batch.error + "\n", "text/plain");
        }
        if (_logger)
            _logger(CollectorRequestRecord{request.remote_addr, request.remote_port, request.method,
                                           request.path, batch.status, batch.lines.size(), batch.error});
        tLogged = true;
    });
    server->set_logger([this](const httplib::Request& request, const httplib::Response& response) {
        // Batches are logged by their handler; this records what was answered without it.
        if (_logger && !tLogged)
            _logger(CollectorRequestRecord{request.remote_addr,
                                           request.remote_port,
                                           request.method,
                                           request.path,
                                           response.status,
                                           0,
                                           {}});
        tLogged = false;
    });
    int bound = port == 0 ? server->bind_to_any_port("127.0.0.1")
                          : (server->bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0) {
        _error = "cannot listen on 127.0.0.1:" + std::to_string(port);
        return false;
    }
    _listener.Run(std::move(server), bound);
    return true;
}

void Collector::Stop() {
    _listener.Stop();
}

std::string FormatCollectorRecord(const CollectorRequestRecord& r) {
    std::string where = r.remoteAddress.empty() ? "-" : r.remoteAddress + ":" + std::to_string(r.remotePort);
    std::string method = r.method.empty()          ? "-"
                         : IsPlainMethod(r.method) ? r.method
                                                   : Game::Quoted(r.method, 32);
    std::string line =
        where + " " + method + " " + Game::Quoted(r.path, 512) + " " + std::to_string(r.status);
    if (r.status == 200 && r.method == "POST") return line + " " + std::to_string(r.events) + " events";
    return r.error.empty() ? line : line + " " + r.error;
}

}  // namespace App
