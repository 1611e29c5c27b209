// Net::Https::HttpWorker: the thread that runs a network's transfers on a libcurl multi handle and its
// timed waits, and reports each step through the record's callbacks.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "net/https/HttpAsyncEventArgs.h"

namespace Net::Https {

class HttpRequest;

class HttpWorker {
public:
    HttpWorker();
    ~HttpWorker();
    HttpWorker(const HttpWorker&) = delete;
    HttpWorker& operator=(const HttpWorker&) = delete;

    // Starts the record's request with a timed wait of `timeout` on its response. Completed runs once
    // with LastOperation Send (response headers in, or the transfer failed before); if that left
    // LastOperation Receive, Completed runs once more when the body has been read or failed. A Completed
    // that leaves LastOperation Send refuses the response, and the transfer is abandoned. Then, once
    // the transfer is over and libcurl let go of the request, `ended` runs: exactly once per Begin.
    void Begin(std::shared_ptr<HttpAsyncEventArgs> args, std::chrono::milliseconds timeout,
               std::function<void()> ended);
    // HTTP thread, from Completed: registers a new timed wait on the record (the body read).
    void RegisterTimeout(HttpAsyncEventArgs& args, std::chrono::milliseconds timeout);

private:
    struct Transfer {
        std::shared_ptr<HttpAsyncEventArgs> args;
        std::shared_ptr<HttpRequest> request;  // kept until libcurl let go of its handle
        std::function<void()> endedCallback;
        std::chrono::steady_clock::time_point deadline;
        bool responseReported = false;
        bool bodyExpected = false;
        bool ended = false;
    };

    void Run();
    void Add(std::unique_ptr<Transfer> transfer);
    void End(Transfer& transfer, CURLcode result, bool attached);
    static void ReportResponse(Transfer& transfer);
    static size_t OnHeader(char* data, size_t size, size_t count, void* transfer);
    static size_t OnBody(char* data, size_t size, size_t count, void* transfer);

    CURLM* _multi = nullptr;
    std::mutex _lock;
    bool _stop = false;                                // under _lock
    std::vector<std::unique_ptr<Transfer>> _incoming;  // under _lock
    std::vector<std::unique_ptr<Transfer>> _active;    // HTTP thread only
    std::thread _thread;
};

}  // namespace Net::Https
