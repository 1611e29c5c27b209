// An HTTP server on 127.0.0.1 for the bounds of a request: bodies of a given size (announced or chunked), a
// body dripped one byte every 200 ms, and a chunked body that never ends. Each route also answers any
// path below it (`/drip/ServerPath/x.txt`), so a base URL can point at it.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "support/LoopbackHttpServer.h"

namespace TestSupport {

class BoundsHttpServer {
public:
    static constexpr size_t DripBytes = 50;  // 10 s at one byte every 200 ms: longer than any test waits
    static constexpr std::chrono::milliseconds DripPause{200};
    // The endless body ends here even if no client ever stops reading, so a broken test stays bounded.
    static constexpr uint64_t EndlessBytesAtMost = 256ull << 20;

    // `size` bytes of a valid discovery document ("2;127.0.0.1;1;" then 'x's), or its first `size` bytes.
    static std::string Body(size_t size) {
        std::string text = "2;127.0.0.1;1;";
        if (size > text.size()) text.append(size - text.size(), 'x');
        return text.substr(0, size);
    }

    BoundsHttpServer() {
        // Content-Length announced.
        _http.Get(R"(/sized/(\d+)(/.*)?)", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(Body(std::stoul(req.matches[1])), "text/plain");
        });
        // Length unknown to the client until the last chunk.
        _http.Get(R"(/chunked/(\d+)(/.*)?)", [](const httplib::Request& req, httplib::Response& res) {
            auto body = std::make_shared<std::string>(Body(std::stoul(req.matches[1])));
            res.set_chunked_content_provider("text/plain", [body](size_t offset, httplib::DataSink& sink) {
                size_t size = std::min<size_t>(4096, body->size() - offset);
                if (size > 0 && !sink.write(body->data() + offset, size)) return false;
                if (offset + size >= body->size()) sink.done();
                return true;
            });
        });
        _http.Get(R"(/drip(/.*)?)", [this](const httplib::Request&, httplib::Response& res) {
            auto body = std::make_shared<std::string>(Body(DripBytes));
            res.set_content_provider(DripBytes, "text/plain",
                                     [this, body](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (Stopping(DripPause)) return false;
                                         return sink.write(body->data() + offset, 1);
                                     });
        });
        _http.Get(R"(/endless(/.*)?)", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [this](size_t offset, httplib::DataSink& sink) {
                static const std::string chunk(4096, 'e');
                if (offset >= EndlessBytesAtMost || Stopping({})) {
                    sink.done();
                    return true;
                }
                if (!sink.write(chunk.data(), chunk.size())) return false;
                endlessBytesSent += chunk.size();
                return true;
            });
        });
        _http.set_keep_alive_max_count(1);  // no idle connection keeps the stop waiting
        _serving = std::make_unique<LoopbackServing>(_http);
    }
    ~BoundsHttpServer() {
        {
            std::lock_guard lock(_mutex);
            _stop = true;
        }
        _changed.notify_all();
        _serving.reset();
    }

    std::string Url(const std::string& path) const { return _serving->Url(path); }

    std::atomic<uint64_t> endlessBytesSent{0};

private:
    // Waits `pause` (0: only looks); true once the server is going away.
    bool Stopping(std::chrono::milliseconds pause) {
        std::unique_lock lock(_mutex);
        return _changed.wait_for(lock, pause, [&] { return _stop; });
    }

    std::mutex _mutex;
    std::condition_variable _changed;
    bool _stop = false;
    httplib::Server _http;
    std::unique_ptr<LoopbackServing> _serving;
};

}  // namespace TestSupport
