// The web request's transfers: one transfer runner (one thread, one multi handle) for the whole process.
#pragma once

#include <memory>

#include "curl/Runner.h"
#include "engine/WebRequestState.h"

namespace Engine {

// One runner, so its connection cache lets consecutive requests to a host reuse one connection.
class WebTransferWorker {
public:
    static WebTransferWorker& Instance();
    WebTransferWorker(const WebTransferWorker&) = delete;
    WebTransferWorker& operator=(const WebTransferWorker&) = delete;

    // Starts the transfer; its outcome is published on `state`, then `done` is set.
    void Submit(std::shared_ptr<WebRequestState> state);

private:
    WebTransferWorker() = default;

    Curl::Runner _runner;
};

// Publishes an outcome: sets `done`, wakes a blocking waiter and, for awaited requests, the task phase.
void PublishWebRequestOutcome(WebRequestState& state);

}  // namespace Engine
