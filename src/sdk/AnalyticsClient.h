// Sdk::AnalyticsClient: the analytics client. Calls become events, batched as JSON and POSTed by a thread of
// its own; unsent events are bounded in number and saved in the data folder at onStop and onQuit.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/WebRequest.h"
#include "sdk/AnalyticsFormat.h"
#include "sdk/TapDBClient.h"

namespace Sdk {

struct AnalyticsOptions {
    // Where the device id ("deviceId") and the unsent events ("unsent.jsonl") are kept; "": the folder
    // "Analytics" in P, as P is at the first onStart.
    std::string folder;
    // Where batches go until setHost names a host ("": nowhere, events wait); with hostFromSettings, the
    // build setting analytics.host as it is at the first onStart instead.
    std::string defaultHost;
    bool hostFromSettings = false;
    // A batch leaves this long after its first event, or at once when it is full.
    std::chrono::milliseconds batchDelay{250};
    // After a failed batch the next try waits minRetry, then twice as long each time, at most maxRetry.
    std::chrono::milliseconds minRetry{1000};
    std::chrono::milliseconds maxRetry{30000};
    // Events that may wait; past it the oldest is dropped.
    size_t maxWaiting = 10000;
    size_t maxBatchEvents = 500;
    size_t maxBatchBytes = 1 << 20;   // the POST body, what a collector takes
    double requestTimeout = 10;       // seconds to connect, or without a byte
    double requestTotalTimeout = 30;  // seconds for the whole POST
    // How long onQuit waits for batches under way before it saves them as unsent.
    std::chrono::milliseconds quitGrace{1000};
};

class AnalyticsClient : public TapDBClient {
public:
    explicit AnalyticsClient(AnalyticsOptions options = {});
    // Stops sending at once; nothing is saved.
    ~AnalyticsClient() override;
    AnalyticsClient(const AnalyticsClient&) = delete;
    AnalyticsClient& operator=(const AnalyticsClient&) = delete;

    void onStart(const std::string& appId, const std::string& channel, const std::string& gameVersion,
                 bool requestPermission) override;
    void setUser(const std::string& userId, int userType, int userSex, int userAge,
                 const std::string& userName) override;
    void setLevel(int level) override;
    void setServer(const std::string& server) override;
    void onResume() override;
    void onStop() override;
    // An http:// or https:// URL; "" goes back to the default host (for the custom-event host: to the
    // host). Anything else is refused with a warning and changes nothing.
    void setHost(const std::string& host) override;
    void setCustomEventHost(const std::string& host) override;
    void onEvent(const std::string& eventCode, const std::optional<EventProperties>& properties) override;
    void onQuit() override;

    // Observations (any thread).
    bool started() const;
    size_t waiting() const;
    uint64_t dropped() const;
    uint64_t failedAttempts() const;  // batches that failed and wait for a retry
    std::string deviceId() const;

private:
    struct Pending {
        uint64_t seq;
        std::shared_ptr<const AnalyticsIdentity> identity;
        std::string json;
        std::chrono::steady_clock::time_point queued;
    };
    struct Lane {
        std::deque<Pending> events;
        // The batch under way (sender thread only, under the lock): its request, last event, size, URL.
        std::optional<Engine::WebRequest> request;
        uint64_t batchLast = 0;
        size_t batchCount = 0;
        std::string batchUrl;
        std::chrono::milliseconds retryDelay{0};
        std::chrono::steady_clock::time_point retryAt{};
        size_t batchCap = 0;  // events per batch after a 413 from this host; 0: the options' maximum
    };

    // Runs `work` under the lock if the client is started, then writes the waiting log lines.
    template <class Work>
    void WhenStarted(Work work);

    // All below with _lock held.
    void Push(AnalyticsLane lane, nlohmann::ordered_json event);
    void Queue(AnalyticsLane lane, std::shared_ptr<const AnalyticsIdentity> identity, std::string json);
    std::string UrlOf(AnalyticsLane lane) const;
    void HostChanged(AnalyticsLane lane);
    void LoadDeviceId();
    void LoadKept();
    void SaveUnsent();
    void ForgetSavedFileIfSent();
    void Note(std::string line);  // a log line, written by the main thread
    std::vector<std::string> TakeNotes();
    static void Write(const std::vector<std::string>& lines);

    // The sender thread.
    void Run();
    size_t BatchCap(const Lane& lane) const;
    bool StartBatch(Lane& lane, AnalyticsLane which);
    void FinishBatch(Lane& lane, AnalyticsLane which, std::chrono::steady_clock::time_point now);
    void StopSender(std::chrono::milliseconds grace, std::unique_lock<std::mutex>& lock);

    const AnalyticsOptions _options;
    mutable std::mutex _lock;
    std::condition_variable _wake;
    bool _started = false;
    bool _stopping = false;
    std::chrono::steady_clock::time_point _stopDeadline{};
    std::string _folder;  // "" : nothing is kept
    std::string _deviceId;
    std::shared_ptr<const AnalyticsIdentity> _identity;
    std::string _defaultHost;
    std::string _host;        // "" : the default host
    std::string _customHost;  // "" : the host
    Lane _lanes[2];
    uint64_t _nextSeq = 1;
    uint64_t _dropped = 0;
    uint64_t _failedAttempts = 0;
    bool _fileHolds = false;  // the saved file holds events, up to _savedUpTo
    uint64_t _savedUpTo = 0;
    std::vector<std::string> _notes;
    size_t _notesLeftOut = 0;
    std::mt19937_64 _random;
    std::thread _sender;
};

}  // namespace Sdk
