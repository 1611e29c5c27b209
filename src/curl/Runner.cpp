// The runner's thread: takes started transfers, drives the multi handle, ends each transfer once.
#include "curl/Runner.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "curl/GlobalInit.h"

namespace Curl {

namespace {
// How long an idle runner stays awake after a transfer ended: longer than a caller on this machine takes to
// check an answer and ask for the next one, short enough to cost nothing worth counting when none comes.
constexpr auto kIdleSpin = std::chrono::microseconds(300);

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}
}  // namespace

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
    _startPending.store(true, std::memory_order_release);
    curl_multi_wakeup(_multi);
    _thread.join();
    curl_multi_cleanup(_multi);
}

void Runner::Start(std::shared_ptr<Transfer> transfer) {
    bool sleeping = false;
    {
        std::lock_guard lock(_lock);
        _incoming.push_back(std::move(transfer));
        _startPending.store(true, std::memory_order_release);
        sleeping = _sleeping;
    }
    // An awake runner takes the transfer before it next sleeps; only a sleeping one needs the wake-up.
    if (sleeping) curl_multi_wakeup(_multi);
}

void Runner::Run() {
    std::vector<std::shared_ptr<Transfer>> incoming;
    for (;;) {
        {
            std::lock_guard lock(_lock);
            if (_stop) break;
            incoming.swap(_incoming);
            _startPending.store(false, std::memory_order_relaxed);
        }
        for (auto& transfer : incoming) Add(std::move(transfer));
        incoming.clear();
        int running = 0;
        curl_multi_perform(_multi, &running);
        if (EndFinished() > 0 && _active.empty() && AwaitStartBriefly()) continue;
        {
            // Checked under the lock that Start takes, so a transfer started from here on wakes the poll.
            std::lock_guard lock(_lock);
            if (_stop || !_incoming.empty()) continue;
            _sleeping = true;
        }
        // Wakes for socket activity, for libcurl's own timers (time-outs among them) or for Start.
        curl_multi_poll(_multi, nullptr, 0, 1000, nullptr);
        std::lock_guard lock(_lock);
        _sleeping = false;
    }
    StopAll();
}

bool Runner::AwaitStartBriefly() {
    auto end = std::chrono::steady_clock::now() + kIdleSpin;
    for (;;) {
        for (int i = 0; i < 16; ++i) {
            if (_startPending.load(std::memory_order_acquire)) return true;
            CpuRelax();
        }
        if (std::chrono::steady_clock::now() >= end) return false;
        // The thread that will start the next transfer may be waiting for this very processor.
        std::this_thread::yield();
    }
}

void Runner::Add(std::shared_ptr<Transfer> transfer) {
    if (transfer->Cancelled()) return transfer->Finish(CURLE_ABORTED_BY_CALLBACK);
    if (curl_multi_add_handle(_multi, transfer->Handle()) != CURLM_OK) {
        transfer->Fail("cannot start the transfer");
        return transfer->Finish(CURLE_FAILED_INIT);
    }
    _active.push_back(std::move(transfer));
}

size_t Runner::EndFinished() {
    size_t ended = 0;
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
        ++ended;
    }
    return ended;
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
