// The runner's thread: takes started transfers, drives the multi handle, ends each transfer once.
#include "curl/Runner.h"

#include <algorithm>
#include <stdexcept>

#include "curl/GlobalInit.h"

namespace Curl {

Runner::Runner() {
    EnsureGlobalInit();
    _multi = curl_multi_init();
    if (!_multi) throw std::runtime_error("Cannot create a transfer runner.");
    _thread = std::thread([this] { Run(); });
}

Runner::~Runner() {
    {
        std::lock_guard lock(_lock);
        _stop = true;
    }
    curl_multi_wakeup(_multi);
    _thread.join();
    curl_multi_cleanup(_multi);
}

void Runner::Start(std::shared_ptr<Transfer> transfer) {
    {
        std::lock_guard lock(_lock);
        _incoming.push_back(std::move(transfer));
    }
    curl_multi_wakeup(_multi);
}

void Runner::Run() {
    for (;;) {
        std::vector<std::shared_ptr<Transfer>> incoming;
        {
            std::lock_guard lock(_lock);
            if (_stop) break;
            incoming.swap(_incoming);
        }
        for (auto& transfer : incoming) Add(std::move(transfer));
        int running = 0;
        curl_multi_perform(_multi, &running);
        EndFinished();
        // Wakes for socket activity, for libcurl's own timers (time-outs among them) or for Start.
        curl_multi_poll(_multi, nullptr, 0, 1000, nullptr);
    }
    StopAll();
}

void Runner::Add(std::shared_ptr<Transfer> transfer) {
    if (transfer->Cancelled()) return transfer->Finish(CURLE_ABORTED_BY_CALLBACK);
    if (curl_multi_add_handle(_multi, transfer->Handle()) != CURLM_OK) {
        transfer->Fail("cannot start the transfer");
        return transfer->Finish(CURLE_FAILED_INIT);
    }
    _active.push_back(std::move(transfer));
}

void Runner::EndFinished() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(_multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURL* easy = message->easy_handle;
        CURLcode result = message->data.result;
        auto it = std::find_if(_active.begin(), _active.end(), [&](auto& t) { return t->Handle() == easy; });
        if (it == _active.end()) continue;
        std::shared_ptr<Transfer> transfer = std::move(*it);
        _active.erase(it);
        curl_multi_remove_handle(_multi, easy);
        transfer->Finish(result);
    }
}

void Runner::StopAll() {
    std::vector<std::shared_ptr<Transfer>> unfinished = std::move(_active);
    {
        std::lock_guard lock(_lock);
        for (auto& transfer : _incoming) unfinished.push_back(std::move(transfer));
        _incoming.clear();
    }
    for (auto& transfer : unfinished) {
        curl_multi_remove_handle(_multi, transfer->Handle());  // a no-op for one never added
        transfer->Fail("the transfer was stopped because its runner is shutting down");
        transfer->Finish(CURLE_ABORTED_BY_CALLBACK);
    }
}

}  // namespace Curl
