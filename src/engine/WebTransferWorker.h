// The web request's transfer thread: one curl multi handle running every transfer of the process.
#pragma once

#include <curl/curl.h>

#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/WebRequestState.h"

namespace Engine {

// One multi handle, so its connection cache lets consecutive requests to a host reuse one connection.
class WebTransferWorker {
public:
    static WebTransferWorker& Instance();
    ~WebTransferWorker();
    WebTransferWorker(const WebTransferWorker&) = delete;
    WebTransferWorker& operator=(const WebTransferWorker&) = delete;

    // Queues the transfer; the worker publishes its outcome on `state` and then sets `done`.
    void Submit(std::shared_ptr<WebRequestState> state);

    struct Transfer;  // one running transfer (defined with the worker; named here for curl's callbacks)

private:
    WebTransferWorker();
    void Run();
    void StartTransfer(std::shared_ptr<WebRequestState> state);
    void CompleteFinished();
    void Complete(Transfer& transfer, CURLcode code);
    void AbortAll();

    CURLM* _multi = nullptr;
    std::mutex _queueMutex;
    std::vector<std::shared_ptr<WebRequestState>> _queue;
    bool _stopping = false;
    std::map<CURL*, std::unique_ptr<Transfer>> _active;  // worker thread only
    std::thread _thread;
};

// Publishes an outcome: sets `done`, wakes a blocking waiter and, for awaited requests, the task phase.
void PublishWebRequestOutcome(WebRequestState& state);

}  // namespace Engine
