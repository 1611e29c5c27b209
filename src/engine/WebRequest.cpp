// Web request objects: building the order, handing it to the worker, reading the published outcome.
#include "engine/WebRequest.h"

#include <cctype>
#include <filesystem>
#include <string_view>

#include "engine/WebTransferWorker.h"

namespace Engine {

namespace {
// Gathers an order on the caller's thread, hands it over in a shared WebRequestState when sent,
// and reads the outcome from there once `done` is set. The existence of that state marks the
// request as sent: settings are ignored from then on and a second start does nothing. Refused
// orders are published the same way as finished transfers, so waiting and polling callers need no
// separate path. Until `done` is seen, the accessors return neutral values instead of touching
// fields the worker may be writing.
const std::string g_empty;

// Plain paths become absolute file:// URLs, every byte outside the unreserved set and "/" escaped.
std::string TransferUrl(const std::string& urlOrPath) {
    // Anything containing "://" passes unchanged, so the caller must have escaped it already.
    if (urlOrPath.find("://") != std::string::npos) return urlOrPath;
    // A relative path is resolved against the current working directory at the time of sending,
    // and "." and ".." are folded by text alone, without following links.
    std::string path = std::filesystem::absolute(urlOrPath).lexically_normal().string();
    static const char* hex = "0123456789ABCDEF";
    std::string url = "file://";
    // Unsigned, so that bytes above 127 give table indexes from 0 to 15 below; a space (0x20)
    // becomes "%20".
    for (unsigned char c : path) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                     c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}
// The URL names its scheme as http or https (in any case), so no scheme is guessed for it.
bool IsWebUrl(const std::string& url) {
    auto starts = [&](std::string_view scheme) {
        // Keeps url[i] in range for a URL shorter than the scheme.
        if (url.size() < scheme.size()) return false;
        for (size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}
}  // namespace

WebRequest WebRequest::Get(std::string url) {
    return WebRequest(std::move(url), {});
}
WebRequest WebRequest::GetToFile(std::string url, std::string destinationPath) {
    return WebRequest(std::move(url), std::move(destinationPath));
}

WebRequest WebRequest::Post(std::string url, std::string body, std::string contentType) {
    WebRequest request(std::move(url), {});
    request._post = true;
    request._requestBody = std::move(body);
    request._contentType = std::move(contentType);
    return request;
}

WebRequest::WebRequest(std::string url, std::string destination)
    : _url(std::move(url)), _destination(std::move(destination)) {}

WebRequest& WebRequest::operator=(WebRequest&& other) noexcept {
    if (this != &other) {
        // The transfer this object held must be told to stop; merely replacing the pointer would
        // leave it running with nobody to read it. The self check keeps a self-move from
        // abandoning its own transfer.
        Abandon();
        _url = std::move(other._url);
        _destination = std::move(other._destination);
        _post = other._post;
        _requestBody = std::move(other._requestBody);
        _contentType = std::move(other._contentType);
        _timeout = other._timeout;
        _totalTimeout = other._totalTimeout;
        _maxBodyBytes = other._maxBodyBytes;
        _state = std::move(other._state);
    }
    return *this;
}

WebRequest::~WebRequest() {
    Abandon();
}

void WebRequest::Abandon() {
    // The flag is set before the pointer goes, as it is the worker's only sign of the drop. The
    // worker's own reference keeps the state alive until it has noticed.
    if (_state) _state->abandoned.store(true);
    _state.reset();
}

void WebRequest::SetTimeout(double seconds) {
    // Negative values and NaN fail the comparison and become 0, which means no limit.
    if (!_state) _timeout = seconds > 0 ? seconds : 0;
}

void WebRequest::SetTotalTimeout(double seconds) {
    if (!_state) _totalTimeout = seconds > 0 ? seconds : 0;
}

void WebRequest::SetMaxBodyBytes(uint64_t bytes) {
    if (!_state) _maxBodyBytes = bytes;
}

void WebRequest::Start(bool announced) {
    // The first start decides `announced`: Send() after SendInBackground() returns an awaiter but
    // adds no wake-up.
    if (_state) return;
    _state = std::make_shared<WebRequestState>();
    _state->destination = _destination;
    _state->post = _post;
    // Moved rather than copied, which is possible because no second start can need it.
    _state->requestBody = std::move(_requestBody);
    _state->contentType = _contentType;
    _state->timeout = _timeout;
    _state->totalTimeout = _totalTimeout;
    _state->maxBodyBytes = _maxBodyBytes;
    _state->announced = announced;
    std::string refusal = _url.empty() ? "empty URL" : "";
    if (_post && refusal.empty() && !IsWebUrl(_url))
        refusal = "a POST goes only to an http:// or https:// URL";
    if (!refusal.empty()) {
        _state->result = WebRequestResult::ConnectionError;
        _state->error = refusal;
        // Publishing calls Finish() for an announced request, so Begin() has to come first even
        // for a refusal.
        if (announced) ExternalWake::Begin();
        PublishWebRequestOutcome(*_state);
        return;
    }
    _state->url = _post ? _url : TransferUrl(_url);
    // Announced before the worker can finish, so the task phase never misses the completion.
    if (announced) ExternalWake::Begin();
    // The request may already be done on return: Submit publishes some failures itself on this
    // thread, such as a path naming a folder.
    WebTransferWorker::Instance().Submit(_state);
}

WebRequest::Awaiter WebRequest::Send() {
    Start(true);
    return Awaiter(_state);
}

void WebRequest::SendAndWait() {
    Start(false);
    std::unique_lock lock(_state->mutex);
    // The condition is tested before sleeping, so an already finished request returns at once.
    // `done` is set under this mutex, so the notification cannot slip in between test and sleep.
    _state->finished.wait(lock, [&] { return _state->done.load(std::memory_order_acquire); });
}

void WebRequest::SendInBackground() {
    Start(false);
}

void WebRequest::Awaiter::await_suspend(Task::Handle h) const {
    // The condition captures its own reference to the state, so it does not depend on the
    // awaiter's lifetime.
    auto state = _state;
    h.promise().wait = WaitKind::Until;
    h.promise().until = [state] { return state->done.load(std::memory_order_acquire); };
}

const WebRequestState* WebRequest::Finished() const {
    // This acquire load pairs with the release store in PublishWebRequestOutcome, making the plain
    // outcome fields visible. Null covers both not sent and still running.
    return _state && _state->done.load(std::memory_order_acquire) ? _state.get() : nullptr;
}

bool WebRequest::isDone() const {
    return Finished() != nullptr;
}
WebRequestResult WebRequest::result() const {
    auto* s = Finished();
    return s ? s->result : WebRequestResult::InProgress;
}
long WebRequest::responseCode() const {
    auto* s = Finished();
    return s ? s->responseCode : 0;
}
const std::string& WebRequest::error() const {
    auto* s = Finished();
    // The reference points into the shared state, so it must not be kept past the destruction or
    // reassignment of this request.
    return s ? s->error : g_empty;
}
const std::string& WebRequest::text() const {
    auto* s = Finished();
    return s ? s->body : g_empty;
}
std::span<const uint8_t> WebRequest::bytes() const {
    const std::string& body = text();
    // A view of the text() buffer without a copy, with the same lifetime; empty until the request
    // is done.
    return {reinterpret_cast<const uint8_t*>(body.data()), body.size()};
}

}  // namespace Engine
