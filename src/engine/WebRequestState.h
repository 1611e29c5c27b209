// What a web request and the transfer worker share: the order, then the outcome published by `done`.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace Engine {

enum class WebRequestResult { InProgress, Success, ConnectionError, ProtocolError };

// The order fields are set before the request is handed to the worker and not changed afterwards; the
// outcome fields are written by the worker only, before it sets `done`, and read only after `done`.
struct WebRequestState {
    // Order.
    std::string url;          // as curl takes it (plain paths already turned into file:// URLs)
    std::string destination;  // empty: the body stays in memory
    bool post = false;        // POST `requestBody` (http and https only) instead of a GET
    std::string requestBody;
    std::string contentType;    // of the POSTed body
    double timeout = 30;        // seconds without progress; 0: none
    double totalTimeout = 0;    // seconds for the whole transfer; 0: none
    uint64_t maxBodyBytes = 0;  // 0: no cap
    bool announced = false;     // async: Begin() was called, Finish() is owed

    // Outcome.
    WebRequestResult result = WebRequestResult::InProgress;
    long responseCode = 0;
    std::string error;
    std::string body;

    std::atomic<bool> done{false};
    std::atomic<bool> abandoned{false};  // the request object is gone: nobody reads the outcome

    // For a blocking wait.
    std::mutex mutex;
    std::condition_variable finished;
};

}  // namespace Engine
