// Curl::Runner: one thread running transfers on one libcurl multi handle.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "curl/Transfer.h"

namespace Curl {

// One multi handle, so its connection cache lets consecutive transfers to a host reuse one connection.
// Time-outs and size caps are the transfers' own libcurl options (Transfer::SetLimits).
class Runner {
public:
    Runner();  // throws std::runtime_error when libcurl cannot create the multi handle
    // Transfers not yet ended end with CURLE_ABORTED_BY_CALLBACK, their OnDone run on this thread.
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Any thread: runs the transfer, holding it until its OnDone has run (on the runner's thread, also
    // when it cannot start). A transfer runs once.
    void Start(std::shared_ptr<Transfer> transfer);

private:
    void Run();
    // Waits briefly for a Start while nothing runs, so a caller that starts the next transfer right after
    // one ended finds the thread awake; true when one came.
    bool AwaitStartBriefly();
    void Add(std::shared_ptr<Transfer> transfer);
    size_t EndFinished();  // how many ended
    void StopAll();

    CURLM* _multi = nullptr;
    std::mutex _lock;
    bool _stop = false;                                // under _lock
    bool _sleeping = false;                            // under _lock: in curl_multi_poll, Start wakes it
    std::atomic<bool> _startPending{false};            // something is in _incoming (or a stop is asked)
    std::vector<std::shared_ptr<Transfer>> _incoming;  // under _lock
    std::vector<std::shared_ptr<Transfer>> _active;    // runner thread only
    std::thread _thread;
};

}  // namespace Curl
