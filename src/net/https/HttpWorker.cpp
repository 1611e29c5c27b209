// The HTTP thread: a libcurl multi loop that reports response, body and time-outs per record.
#include "net/https/HttpWorker.h"

#include <algorithm>
#include <stdexcept>

#include "net/https/HttpRequest.h"
#include "net/https/ResponseStream.h"

namespace Net::Https {

namespace {
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
}  // namespace

HttpWorker::HttpWorker() {
    GlobalInit();
    _multi = curl_multi_init();
    if (!_multi) throw std::runtime_error("Cannot create the HTTP client.");
    _thread = std::thread([this] { Run(); });
}

HttpWorker::~HttpWorker() {
    {
        std::lock_guard lock(_lock);
        _stop = true;
    }
    curl_multi_wakeup(_multi);
    _thread.join();
    for (auto& transfer : _active)
        if (!transfer->ended) curl_multi_remove_handle(_multi, transfer->request->Handle());
    _active.clear();
    _incoming.clear();
    curl_multi_cleanup(_multi);
}

void HttpWorker::Begin(std::shared_ptr<HttpAsyncEventArgs> args, std::chrono::milliseconds timeout,
                       std::function<void()> ended) {
    auto transfer = std::make_unique<Transfer>();
    transfer->request = args->Request;
    transfer->args = std::move(args);
    transfer->endedCallback = std::move(ended);
    transfer->deadline = std::chrono::steady_clock::now() + timeout;
    CURL* handle = transfer->request->Handle();
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &HttpWorker::OnHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, transfer.get());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &HttpWorker::OnBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(handle, CURLOPT_PRIVATE, transfer.get());
    {
        std::lock_guard lock(_lock);
        _incoming.push_back(std::move(transfer));
    }
    curl_multi_wakeup(_multi);
}

void HttpWorker::RegisterTimeout(HttpAsyncEventArgs& args, std::chrono::milliseconds timeout) {
    for (auto& transfer : _active)
        if (transfer->args.get() == &args && !transfer->ended)
            transfer->deadline = std::chrono::steady_clock::now() + timeout;
}

void HttpWorker::Add(std::unique_ptr<Transfer> transfer) {
    Transfer& added = *transfer;
    _active.push_back(std::move(transfer));
    if (curl_multi_add_handle(_multi, added.request->Handle()) != CURLM_OK)
        End(added, CURLE_FAILED_INIT, false);
}

void HttpWorker::ReportResponse(Transfer& transfer) {
    transfer.responseReported = true;
    auto& args = *transfer.args;
    args.LastOperation = HttpAsyncOperation::Send;
    if (args.Completed) args.Completed(args);
    // Read before anyone is told the request is over, so the record is still this request's.
    transfer.bodyExpected = args.LastOperation == HttpAsyncOperation::Receive;
}

void HttpWorker::End(Transfer& transfer, CURLcode result, bool attached) {
    if (transfer.ended) return;
    transfer.ended = true;
    if (attached) curl_multi_remove_handle(_multi, transfer.request->Handle());
    transfer.request->Result = result;
    if (!transfer.responseReported) ReportResponse(transfer);
    if (transfer.bodyExpected) {
        auto& args = *transfer.args;
        if (args.Completed) args.Completed(args);
    }
    if (transfer.endedCallback) transfer.endedCallback();
}

size_t HttpWorker::OnHeader(char* data, size_t size, size_t count, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    size_t length = size * count;
    bool endOfHeaders =
        (length == 2 && data[0] == '\r' && data[1] == '\n') || (length == 1 && data[0] == '\n');
    if (!endOfHeaders || transfer.responseReported) return length;
    long code = transfer.request->ResponseCode();
    if (code >= 100 && code < 200) return length;  // an interim response; the final one follows
    ReportResponse(transfer);
    return transfer.bodyExpected ? length : 0;  // 0 abandons a refused response
}

size_t HttpWorker::OnBody(char* data, size_t size, size_t count, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    size_t length = size * count;
    if (!transfer.bodyExpected || !transfer.args->ResponseStream) return 0;
    if (!transfer.args->ResponseStream->Write(reinterpret_cast<const uint8_t*>(data), length)) return 0;
    return length;
}

void HttpWorker::Run() {
    for (;;) {
        std::vector<std::unique_ptr<Transfer>> incoming;
        {
            std::lock_guard lock(_lock);
            if (_stop) return;
            incoming.swap(_incoming);
        }
        for (auto& transfer : incoming) Add(std::move(transfer));

        int running = 0;
        curl_multi_perform(_multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(_multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            Transfer* transfer = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
            if (transfer) End(*transfer, message->data.result, true);
        }

        // The timed waits: a record whose wait passed is told so; an aborted request ends as a failure.
        auto now = std::chrono::steady_clock::now();
        for (size_t i = 0; i < _active.size(); ++i) {
            Transfer& transfer = *_active[i];
            if (transfer.ended || now < transfer.deadline) continue;
            transfer.deadline = std::chrono::steady_clock::time_point::max();
            if (transfer.args->Timeout) transfer.args->Timeout(transfer.args.get(), true);
            if (transfer.request->IsAborted()) End(transfer, CURLE_OPERATION_TIMEDOUT, true);
        }
        std::erase_if(_active, [](const std::unique_ptr<Transfer>& transfer) { return transfer->ended; });

        auto wait = std::chrono::milliseconds(1000);
        now = std::chrono::steady_clock::now();
        for (auto& transfer : _active) {
            if (transfer->deadline == std::chrono::steady_clock::time_point::max()) continue;
            auto untilDeadline =
                std::chrono::duration_cast<std::chrono::milliseconds>(transfer->deadline - now) +
                std::chrono::milliseconds(1);
            wait = std::clamp(untilDeadline, std::chrono::milliseconds(0), wait);
        }
        curl_multi_poll(_multi, nullptr, 0, static_cast<int>(wait.count()), nullptr);
    }
}

}  // namespace Net::Https
