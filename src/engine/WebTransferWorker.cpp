// One web request's transfer: the body into memory or a temporary file, then the published outcome.
#include "engine/WebTransferWorker.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "engine/AtomicFile.h"
#include "engine/Task.h"

namespace Engine {
namespace fs = std::filesystem;

namespace {
// Positive seconds as whole milliseconds, rounded up; longer than libcurl's timers take (about 24 days)
// counts as that long.
std::chrono::milliseconds Milliseconds(double seconds) {
    constexpr double most = INT32_MAX;
    double ms = std::ceil(seconds * 1000);
    return std::chrono::milliseconds(static_cast<int64_t>(ms < most ? ms : most));
}

class WebTransfer : public Curl::Transfer {
public:
    explicit WebTransfer(std::shared_ptr<WebRequestState> state) : _state(std::move(state)) {
        const WebRequestState& s = *_state;
        CURL* easy = Handle();
        curl_easy_setopt(easy, CURLOPT_URL, s.url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, s.post ? "http,https" : "http,https,file");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 32L);
        // A server cannot point at local files.
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        if (s.post) {
            // The body stays in the order, which this transfer holds until it ends.
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, s.requestBody.data());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(s.requestBody.size()));
            // A redirected POST stays a POST: turned into a GET it would pass for delivered.
            curl_easy_setopt(easy, CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_ALL));
            if (!s.contentType.empty()) {
                std::string header = "Content-Type: " + s.contentType;
                _headers = curl_slist_append(nullptr, header.c_str());
                if (!_headers) throw std::runtime_error("cannot build the request headers");
                curl_easy_setopt(easy, CURLOPT_HTTPHEADER, _headers);
            }
        }
        Curl::Limits limits;
        if (s.timeout > 0) {
            // Connecting, and any stretch without a received byte, may each take at most the time-out.
            limits.connect = Milliseconds(s.timeout);
            limits.stall = limits.connect;
        }
        // The whole transfer is bounded only when asked (bundles can be large).
        if (s.totalTimeout > 0) limits.total = Milliseconds(s.totalTimeout);
        limits.maxBodyBytes = static_cast<int64_t>(std::min<uint64_t>(s.maxBodyBytes, INT64_MAX));
        SetLimits(limits);
    }
    ~WebTransfer() override {
        if (_file) std::fclose(_file);
        curl_slist_free_all(_headers);
    }

    // Creates the temporary file beside the destination (and the missing folders); false on failure.
    bool OpenDestination() {
        fs::path target(_state->destination);
        std::error_code ec;
        if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
        _temp = TempPathBeside(target);
        _file = std::fopen(_temp.c_str(), "wb");
        if (!_file) Fail("cannot create " + _temp.string() + ": " + std::strerror(errno));
        return _file != nullptr;
    }

protected:
    void OnDone(CURLcode code) override;
    void OnHeaderLine(std::string_view line) override {
        // Each response of a redirect chain starts with its status line; the last one is the answer.
        if (line.starts_with("HTTP/")) _statusLine = line;
    }
    bool OnBody(std::string_view data) override {
        if (!_file) {
            _body.append(data);
            return true;
        }
        if (std::fwrite(data.data(), 1, data.size(), _file) == data.size()) return true;
        Fail("cannot write " + _temp.string() + ": " + std::strerror(errno));
        return false;  // curl ends the transfer with a write error
    }
    bool Cancelled() const override { return _state->abandoned.load(); }  // nobody waits for it

private:
    std::shared_ptr<WebRequestState> _state;
    std::FILE* _file = nullptr;
    curl_slist* _headers = nullptr;
    fs::path _temp;
    std::string _body;
    std::string _statusLine;
};

void WebTransfer::OnDone(CURLcode code) {
    WebRequestState& s = *_state;
    long status = ResponseCode();
    if (_file) {
        if (std::fclose(_file) != 0 && code == CURLE_OK) {
            code = CURLE_WRITE_ERROR;
            Fail("cannot write " + _temp.string() + ": " + std::strerror(errno));
        }
        _file = nullptr;
    }
    s.responseCode = status;
    // A request dropped while its answer arrived must not put a file where nobody expects one any more.
    if (code == CURLE_OK && s.abandoned.load()) {
        code = CURLE_ABORTED_BY_CALLBACK;
        Fail("the request was abandoned");
    }
    if (code == CURLE_FILESIZE_EXCEEDED)  // the same words whether the length was announced or counted
        Fail("the body is longer than " + std::to_string(s.maxBodyBytes) + " bytes");
    if (code != CURLE_OK) {
        s.result = WebRequestResult::ConnectionError;
        s.error = Describe(code);
    } else if (IsHttp() && status >= 400) {
        s.result = WebRequestResult::ProtocolError;
        s.error = _statusLine.empty() ? "HTTP status " + std::to_string(status) : _statusLine;
    } else {
        s.result = WebRequestResult::Success;
    }
    if (!_temp.empty()) {
        // Only a whole, successful body replaces the destination; anything else leaves it as it was.
        std::string error;
        if (s.result == WebRequestResult::Success) {
            if (!CommitTempFile(_temp, s.destination, &error)) {
                s.result = WebRequestResult::ConnectionError;
                s.error = error;
            }
        } else {
            std::error_code ec;
            fs::remove(_temp, ec);
        }
    } else if (s.result != WebRequestResult::ConnectionError) {
        s.body = std::move(_body);  // a body cut short by a network error is no answer
    }
    PublishWebRequestOutcome(s);
}

// The local path a file:// URL names, decoded; nothing for other URLs.
std::optional<std::string> LocalPathOf(const std::string& url) {
    std::unique_ptr<CURLU, void (*)(CURLU*)> parsed(curl_url(), &curl_url_cleanup);
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    char* scheme = nullptr;
    char* path = nullptr;
    std::optional<std::string> local;
    if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        strcasecmp(scheme, "file") == 0 &&
        curl_url_get(parsed.get(), CURLUPART_PATH, &path, CURLU_URLDECODE) == CURLUE_OK)
        local = path;
    curl_free(scheme);
    curl_free(path);
    return local;
}

void PublishFailure(WebRequestState& state, std::string error) {
    state.result = WebRequestResult::ConnectionError;
    state.error = std::move(error);
    PublishWebRequestOutcome(state);
}
}  // namespace

void PublishWebRequestOutcome(WebRequestState& state) {
    {
        std::lock_guard lock(state.mutex);
        state.done.store(true, std::memory_order_release);
    }
    state.finished.notify_all();
    if (state.announced) ExternalWake::Finish();
}

WebTransferWorker& WebTransferWorker::Instance() {
    static WebTransferWorker worker;
    return worker;
}

void WebTransferWorker::Submit(std::shared_ptr<WebRequestState> state) {
    // libcurl answers a file:// URL naming a folder with an empty body or a listing, as if it were a file.
    if (auto path = LocalPathOf(state->url)) {
        std::error_code ec;
        if (fs::exists(*path, ec) && !fs::is_regular_file(*path, ec))
            return PublishFailure(*state, *path + " is not a file");
    }
    std::shared_ptr<WebTransfer> transfer;
    try {
        transfer = std::make_shared<WebTransfer>(state);
    } catch (const std::exception& e) {
        return PublishFailure(*state, e.what());
    }
    if (!state->destination.empty() && !transfer->OpenDestination())
        return PublishFailure(*state, transfer->Describe(CURLE_WRITE_ERROR));
    _runner.Start(std::move(transfer));
}

}  // namespace Engine
