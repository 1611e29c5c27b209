// Net::Https::HttpWorker: runs a network's requests on a transfer runner (one thread, one multi handle)
// and reports each step through the record's callbacks.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "curl/Runner.h"
#include "net/https/HttpAsyncEventArgs.h"

namespace Net::Https {

class HttpWorker {
public:
    // Starts the record's request; the whole exchange (connecting, the response and its body) has
    // `timeout`, after which the record's Timeout callback runs and the request fails. Completed runs once
    // with LastOperation Send (response headers in, or the transfer failed before); if that left
    // LastOperation Receive, Completed runs once more when the body has been read or failed. A Completed
    // that leaves LastOperation Send refuses the response, and the transfer is abandoned. Then, once the
    // transfer is over and libcurl let go of the request, `ended` runs: exactly once per Begin. Replies
    // longer than `maxReplyBytes` fail.
    void Begin(std::shared_ptr<HttpAsyncEventArgs> args, std::chrono::milliseconds timeout,
               int64_t maxReplyBytes, std::function<void()> ended);

private:
    Curl::Runner _runner;
};

}  // namespace Net::Https
