// The transfer thread: takes queued requests, runs them on one multi handle, publishes each outcome.
#include "engine/WebTransferWorker.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/AtomicFile.h"
#include "engine/Task.h"

namespace Engine {
namespace fs = std::filesystem;

struct WebTransferWorker::Transfer {
    std::shared_ptr<WebRequestState> state;
    CURL* easy = nullptr;
    bool added = false;
    std::FILE* file = nullptr;
    fs::path temp;
    std::string body;
    std::string statusLine;
    std::string writeError;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (file) std::fclose(file);
        if (easy) curl_easy_cleanup(easy);
    }
};

namespace {
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<WebTransferWorker::Transfer*>(user);
    size_t n = size * count;
    if (!t.file) {
        t.body.append(data, n);
        return n;
    }
    if (std::fwrite(data, 1, n, t.file) != n) {
        t.writeError = "cannot write " + t.temp.string() + ": " + std::strerror(errno);
        return 0;  // curl ends the transfer with a write error
    }
    return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<WebTransferWorker::Transfer*>(user);
    size_t n = size * count;
    std::string_view line(data, n);
    // Each response of a redirect chain starts with its status line; the last one is the answer.
    if (line.starts_with("HTTP/")) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
        t.statusLine = line;
    }
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& t = *static_cast<WebTransferWorker::Transfer*>(user);
    return t.state->abandoned.load() ? 1 : 0;  // non-zero aborts the transfer nobody waits for
}

bool IsHttpScheme(CURL* easy) {
    char* scheme = nullptr;
    curl_easy_getinfo(easy, CURLINFO_SCHEME, &scheme);
    return scheme && (strcasecmp(scheme, "http") == 0 || strcasecmp(scheme, "https") == 0);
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

WebTransferWorker::WebTransferWorker() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    _multi = curl_multi_init();
    _thread = std::thread([this] { Run(); });
}

WebTransferWorker::~WebTransferWorker() {
    {
        std::lock_guard lock(_queueMutex);
        _stopping = true;
    }
    curl_multi_wakeup(_multi);
    _thread.join();
    curl_multi_cleanup(_multi);
}

void WebTransferWorker::Submit(std::shared_ptr<WebRequestState> state) {
    {
        std::lock_guard lock(_queueMutex);
        _queue.push_back(std::move(state));
    }
    curl_multi_wakeup(_multi);
}

void WebTransferWorker::Run() {
    for (;;) {
        std::vector<std::shared_ptr<WebRequestState>> incoming;
        {
            std::lock_guard lock(_queueMutex);
            if (_stopping) break;
            incoming.swap(_queue);
        }
        for (auto& state : incoming) StartTransfer(std::move(state));
        int running = 0;
        curl_multi_perform(_multi, &running);
        CompleteFinished();
        // Wakes for socket activity, curl's own timers, or Submit's wakeup.
        curl_multi_poll(_multi, nullptr, 0, 1000, nullptr);
    }
    AbortAll();
}

void WebTransferWorker::StartTransfer(std::shared_ptr<WebRequestState> state) {
    auto transfer = std::make_unique<Transfer>();
    Transfer& t = *transfer;
    t.state = std::move(state);
    if (t.state->abandoned.load()) {
        t.writeError = "the request was abandoned";
        return Complete(t, CURLE_ABORTED_BY_CALLBACK);
    }
    t.easy = curl_easy_init();
    if (!t.easy) {
        t.writeError = "cannot create a transfer";
        return Complete(t, CURLE_OUT_OF_MEMORY);
    }
    const WebRequestState& s = *t.state;
    curl_easy_setopt(t.easy, CURLOPT_URL, s.url.c_str());
    curl_easy_setopt(t.easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    curl_easy_setopt(t.easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(t.easy, CURLOPT_MAXREDIRS, 32L);
    curl_easy_setopt(t.easy, CURLOPT_REDIR_PROTOCOLS_STR,
                     "http,https");  // a server cannot point at local files
    curl_easy_setopt(t.easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(t.easy, CURLOPT_ERRORBUFFER, t.errorBuffer);
    curl_easy_setopt(t.easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(t.easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(t.easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(t.easy, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(t.easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(t.easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(t.easy, CURLOPT_XFERINFODATA, &t);
    if (s.timeout > 0) {
        // No limit on the whole transfer (bundles can be large): connecting, and any stretch without a
        // received byte, may each take at most the time-out.
        curl_easy_setopt(t.easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::ceil(s.timeout * 1000)));
        curl_easy_setopt(t.easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(t.easy, CURLOPT_LOW_SPEED_TIME,
                         std::max(1L, static_cast<long>(std::ceil(s.timeout))));
    }

    if (!s.destination.empty()) {
        fs::path target(s.destination);
        std::error_code ec;
        if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
        t.temp = TempPathBeside(target);
        t.file = std::fopen(t.temp.c_str(), "wb");
        if (!t.file) {
            t.writeError = "cannot create " + t.temp.string() + ": " + std::strerror(errno);
            return Complete(t, CURLE_WRITE_ERROR);
        }
    }
    if (curl_multi_add_handle(_multi, t.easy) != CURLM_OK) {
        t.writeError = "cannot start the transfer";
        return Complete(t, CURLE_FAILED_INIT);
    }
    t.added = true;
    _active.emplace(t.easy, std::move(transfer));
}

void WebTransferWorker::CompleteFinished() {
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(_multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        auto it = _active.find(msg->easy_handle);
        if (it == _active.end()) continue;
        std::unique_ptr<Transfer> transfer = std::move(it->second);
        _active.erase(it);
        Complete(*transfer, msg->data.result);
    }
}

void WebTransferWorker::Complete(Transfer& t, CURLcode code) {
    WebRequestState& s = *t.state;
    long status = 0;
    bool http = false;
    if (t.easy) {
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        http = IsHttpScheme(t.easy);
        if (t.added) curl_multi_remove_handle(_multi, t.easy);
    }
    if (t.file) {
        if (std::fclose(t.file) != 0 && code == CURLE_OK) {
            code = CURLE_WRITE_ERROR;
            t.writeError = "cannot write " + t.temp.string() + ": " + std::strerror(errno);
        }
        t.file = nullptr;
    }
    s.responseCode = status;
    // A request dropped while its answer arrived must not put a file where nobody expects one any more.
    if (code == CURLE_OK && s.abandoned.load()) {
        code = CURLE_ABORTED_BY_CALLBACK;
        t.writeError = "the request was abandoned";
    }
    if (code != CURLE_OK) {
        s.result = WebRequestResult::ConnectionError;
        if (!t.writeError.empty())
            s.error = t.writeError;
        else if (t.errorBuffer[0])
            s.error = t.errorBuffer;
        else
            s.error = curl_easy_strerror(code);
    } else if (http && status >= 400) {
        s.result = WebRequestResult::ProtocolError;
        s.error = t.statusLine.empty() ? "HTTP status " + std::to_string(status) : t.statusLine;
    } else {
        s.result = WebRequestResult::Success;
    }
    if (!t.temp.empty()) {
        // Only a whole, successful body replaces the destination; anything else leaves it as it was.
        std::string error;
        if (s.result == WebRequestResult::Success) {
            if (!CommitTempFile(t.temp, s.destination, &error)) {
                s.result = WebRequestResult::ConnectionError;
                s.error = error;
            }
        } else {
            std::error_code ec;
            fs::remove(t.temp, ec);
        }
    } else {
        s.body = std::move(t.body);
    }
    PublishWebRequestOutcome(s);
}

void WebTransferWorker::AbortAll() {
    auto finish = [](WebRequestState& s) {
        s.result = WebRequestResult::ConnectionError;
        s.error = "the transfer was stopped because the process is ending";
        PublishWebRequestOutcome(s);
    };
    for (auto& [easy, transfer] : _active) {
        curl_multi_remove_handle(_multi, easy);
        transfer->added = false;
        if (transfer->file) {
            std::fclose(transfer->file);
            transfer->file = nullptr;
            std::error_code ec;
            fs::remove(transfer->temp, ec);
        }
        finish(*transfer->state);
    }
    _active.clear();
    std::lock_guard lock(_queueMutex);
    for (auto& state : _queue) finish(*state);
    _queue.clear();
}

}  // namespace Engine
