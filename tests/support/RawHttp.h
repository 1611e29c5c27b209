// Raw HTTP/1.1 over a loopback Peer for tests that need bytes a client library would not send: one request
// written as given, one response read back with a bounded wait.
#pragma once

#include <chrono>
#include <string>

#include "net/Support.h"

namespace TestSupport {

struct RawResponse {
    int status = 0;  // 0: no whole response in time
    std::string head;
    std::string body;
};

inline std::string RawPost(const std::string& path, const std::string& body, const std::string& extra = "") {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n" + extra + "\r\n" + body;
}

// Reads one response with a Content-Length body (or none).
inline RawResponse ReadRawResponse(const NetTest::Peer& peer,
                                   std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    RawResponse r;
    std::string bytes;
    auto deadline = NetTest::Clock::now() + limit;
    size_t headEnd = std::string::npos;
    size_t length = 0;
    while (NetTest::Clock::now() < deadline) {
        if (headEnd == std::string::npos && (headEnd = bytes.find("\r\n\r\n")) != std::string::npos) {
            r.head = bytes.substr(0, headEnd);
            auto at = r.head.find("Content-Length: ");
            length = at == std::string::npos ? 0 : std::stoul(r.head.substr(at + 16));
            headEnd += 4;
            bytes.reserve(headEnd + length);
        }
        if (headEnd != std::string::npos && bytes.size() >= headEnd + length) {
            r.status = std::stoi(bytes.substr(9, 3));
            r.body = bytes.substr(headEnd, length);
            return r;
        }
        size_t want = headEnd == std::string::npos ? 1 : headEnd + length - bytes.size();
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - NetTest::Clock::now());
        auto got = peer.Read(want, left);
        if (!got) break;
        bytes.append(got->begin(), got->end());
    }
    return r;
}

}  // namespace TestSupport
