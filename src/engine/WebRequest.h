// The engine's web request: one GET of an http(s):// or file:// URL or a plain path, into memory or a file,
// or one POST of a body to an http(s):// URL.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/Task.h"
#include "engine/WebRequestState.h"

namespace Engine {

// Transfers run on the web request's worker thread; the request object is used on one thread (the main
// thread, or a sender's thread of its own with SendInBackground). Outcome accessors read as empty until
// isDone(). Destroying an unfinished request abandons it: the transfer is stopped and its outcome dropped.
class WebRequest {
public:
    static constexpr double DefaultTimeout = 30;

    // GET whose body is kept in memory (text(), bytes()).
    static WebRequest Get(std::string url);
    // GET whose body goes to `destinationPath`. Only a successful transfer replaces the file there, in one
    // rename of a temporary file beside it; missing parent folders are created.
    static WebRequest GetToFile(std::string url, std::string destinationPath);
    // POST of `body` with the given Content-Type; the answer's body is kept in memory. Only http:// and
    // https:// URLs (any other is a network error), and a redirect is followed with the same POST.
    static WebRequest Post(std::string url, std::string body, std::string contentType);

    WebRequest(WebRequest&& other) noexcept = default;
    WebRequest& operator=(WebRequest&& other) noexcept;
    ~WebRequest();

    // Seconds that connecting, or any stretch without a received byte, may take before the request fails
    // with a network error (the stretch is counted in whole seconds, rounded up); 0: wait for ever.
    // Only before sending.
    void SetTimeout(double seconds);
    double timeout() const { return _timeout; }
    // Seconds the whole request may take in wall time (name look-up, connecting, sending, the headers and
    // the whole body), however the bytes trickle in; past it the request fails with a network error.
    // 0: no bound (the default: bundles can be large). Only before sending.
    void SetTotalTimeout(double seconds);
    double totalTimeout() const { return _totalTimeout; }
    // The most body bytes the request takes; a longer body ends it as a network error saying so, and
    // nothing of the body is kept (no text, no file). 0: no cap (the default). Only before sending.
    void SetMaxBodyBytes(uint64_t bytes);
    uint64_t maxBodyBytes() const { return _maxBodyBytes; }

    class Awaiter;
    // Starts the transfer (once; later calls only return the awaiter). `co_await request.Send()` inside a
    // task resumes it in the task phase of the frame in which the transfer ends.
    Awaiter Send();
    // Starts the transfer if needed and blocks the calling thread until it is done.
    void SendAndWait();
    // Starts the transfer (once) and returns at once, without waking the task phase when it ends: for a
    // caller on a thread of its own that polls isDone().
    void SendInBackground();

    const std::string& url() const { return _url; }
    const std::string& destinationPath() const { return _destination; }
    bool isPost() const { return _post; }
    bool isDone() const;
    WebRequestResult result() const;
    // The server answered with a status of 400 or above (http and https only).
    bool isHttpError() const { return result() == WebRequestResult::ProtocolError; }
    // No complete answer: no connection, name look-up, TLS or time-out failure, a local path that is no
    // file or cannot be read, or a destination file that cannot be written.
    bool isNetworkError() const { return result() == WebRequestResult::ConnectionError; }
    // The HTTP status of the last response (0 for file transfers and when none arrived).
    long responseCode() const;
    // Empty on success; otherwise what went wrong (the status line for HTTP errors).
    const std::string& error() const;
    // The body of an in-memory request (also of an HTTP error); empty for file requests and network errors.
    const std::string& text() const;
    std::span<const uint8_t> bytes() const;

    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<WebRequestState> state) : _state(std::move(state)) {}
        bool await_ready() const { return _state->done.load(std::memory_order_acquire); }
        void await_suspend(Task::Handle h) const;
        void await_resume() const {}

    private:
        std::shared_ptr<WebRequestState> _state;
    };

private:
    WebRequest(std::string url, std::string destination);
    void Start(bool announced);
    const WebRequestState* Finished() const;
    void Abandon();

    std::string _url;
    std::string _destination;
    bool _post = false;
    std::string _requestBody;  // moved into the order when sent
    std::string _contentType;
    double _timeout = DefaultTimeout;
    double _totalTimeout = 0;
    uint64_t _maxBodyBytes = 0;
    std::shared_ptr<WebRequestState> _state;  // set once sent; the worker holds it too
};

}  // namespace Engine
