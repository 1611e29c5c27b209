// The analytics client: events queued by the main thread, batches posted by the sender thread, the data
// folder's device id and unsent events.
#include "sdk/AnalyticsClient.h"

#include <algorithm>
#include <filesystem>

#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/Debug.h"
#include "engine/FileRead.h"
#include "engine/WebTransferWorker.h"
#include "shell/BuildSettings.h"

namespace Sdk {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::ordered_json;

namespace {
// Queues analytics events as JSON and posts them in batches from a sender thread, keeping unsent
// ones in a file for the next start. onStart loads the device id and the kept events and starts
// the thread; the other event calls do nothing before it. Events wait in two lanes that share one
// numbering, and Run posts the front of a lane and removes those events only when the answer has
// come. One mutex guards the shared state; log lines gather under it as notes and are written
// after it is released. onQuit stops the thread and saves the rest, after which onStart can begin
// anew.
constexpr const char* kDeviceIdFile = "deviceId";
constexpr const char* kUnsentFile = "unsent.jsonl";
// Bounds the lines that pile up while the main thread makes no call that collects them; further
// ones are only counted.
constexpr size_t kMaxNotes = 200;
constexpr uint64_t kMaxAnswerBytes = 64 * 1024;  // a collector's answer is a few bytes

bool IsWebUrl(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// %g leaves out trailing zeros: 1500 ms gives "1.5" and 2000 ms gives "2".
std::string Seconds(std::chrono::milliseconds delay) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(delay.count()) / 1000);
    return text;
}

std::string Plural(size_t n, const char* one) {
    return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
}
}  // namespace

AnalyticsClient::AnalyticsClient(AnalyticsOptions options) : _options(std::move(options)) {
    // Created first, the transfer worker outlives this client at exit (statics end in reverse order).
    Engine::WebTransferWorker::Instance();
    std::random_device seed;
    // Several random values are mixed into the generator's much larger state, so that event ids
    // differ from run to run.
    std::seed_seq seq{seed(), seed(), seed(), seed()};
    _random.seed(seq);
}

// Joins the thread, since destroying a joinable std::thread ends the process. With no grace a
// batch under way is given up, and nothing is saved here: that is for onStop and onQuit.
AnalyticsClient::~AnalyticsClient() {
    std::unique_lock lock(_lock);
    StopSender(std::chrono::milliseconds(0), lock);
}

// ---- Main thread ----

namespace {
// The event of one call: an id, the wall-clock time in milliseconds, what happened.
Json EventOf(std::mt19937_64& random, const char* type) {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return Json{{"id", RandomHex(random, 16)},
                {"time", std::chrono::duration_cast<std::chrono::milliseconds>(now).count()},
                {"type", type}};
}
}  // namespace

// A further call while started loads nothing again: it replaces the identity for the events that
// follow and queues another start event.
void AnalyticsClient::onStart(const std::string& appId, const std::string& channel,
                              const std::string& gameVersion, bool requestPermission) {
    std::vector<std::string> notes;
    {
        std::lock_guard lock(_lock);
        if (!_started) {
            _started = true;
            _defaultHost = _options.hostFromSettings ? BuildSettings::AnalyticsHost() : _options.defaultHost;
            const std::string& persistent = Engine::Application::persistentDataPath();
            _folder = !_options.folder.empty() ? _options.folder
                      : persistent.empty()     ? std::string()
                                               : (fs::path(persistent) / "Analytics").string();
            LoadDeviceId();
            // Loaded before the start event is pushed, so events of the earlier run get the lower
            // numbers and go out first.
            LoadKept();
            // The thread takes the same mutex first, so it sees nothing until this block has ended
            // and the start event is queued.
            _sender = std::thread([this] { Run(); });
        }
        // A new object each time, never a change to the old one: events already queued share the
        // identity they were made under.
        _identity = std::make_shared<const AnalyticsIdentity>(AnalyticsIdentity{appId, channel, gameVersion});
        Json event = EventOf(_random, "start");
        event["requestPermission"] = requestPermission;
        Push(AnalyticsLane::Host, std::move(event));
        notes = TakeNotes();
    }
    Write(notes);
}

// Runs the work with the mutex held, so the work must not take it again (std::mutex is not
// recursive). The notes are written after the inner block has released it.
template <class Work>
void AnalyticsClient::WhenStarted(Work work) {
    std::vector<std::string> notes;
    {
        std::lock_guard lock(_lock);
        if (!_started) return;  // nothing before onStart
        work();
        notes = TakeNotes();  // lines of the sender thread too
    }
    Write(notes);
}

void AnalyticsClient::setUser(const std::string& userId, int userType, int userSex, int userAge,
                              const std::string& userName) {
    WhenStarted([&] {
        Json event = EventOf(_random, "user");
        event["userId"] = userId;
        event["userType"] = userType;
        event["userSex"] = userSex;
        event["userAge"] = userAge;
        event["userName"] = userName;
        Push(AnalyticsLane::Host, std::move(event));
    });
}

void AnalyticsClient::setLevel(int level) {
    WhenStarted([&] {
        Json event = EventOf(_random, "level");
        event["level"] = level;
        Push(AnalyticsLane::Host, std::move(event));
    });
}

void AnalyticsClient::setServer(const std::string& server) {
    WhenStarted([&] {
        Json event = EventOf(_random, "server");
        event["server"] = server;
        Push(AnalyticsLane::Host, std::move(event));
    });
}

void AnalyticsClient::onResume() {
    WhenStarted([&] { Push(AnalyticsLane::Host, EventOf(_random, "resume")); });
}

void AnalyticsClient::onStop() {
    WhenStarted([&] {
        // Pushed before the save, so the stop event is in the file as well. The sender keeps
        // running and may still deliver what was saved.
        Push(AnalyticsLane::Host, EventOf(_random, "stop"));
        // The application may be ended in the background without a quit.
        SaveUnsent();
    });
}

void AnalyticsClient::onEvent(const std::string& eventCode,
                              const std::optional<EventProperties>& properties) {
    WhenStarted([&] {
        Json event = EventOf(_random, "custom");
        event["name"] = eventCode;
        // Without properties the event has no such key; an empty set of them gives an empty
        // object.
        if (properties) {
            Json table = Json::object();
            for (const auto& [name, value] : *properties) table[name] = value;
            event["properties"] = std::move(table);
        }
        Push(AnalyticsLane::Custom, std::move(event));
    });
}

void AnalyticsClient::setHost(const std::string& host) {
    // An empty host passes the check and takes the override away, so the default host applies
    // again.
    if (!host.empty() && !IsWebUrl(host)) {
        Engine::Debug::LogWarning(
            "analytics: the host must be an http:// or https:// URL; it stays as it was");
        return;
    }
    std::lock_guard lock(_lock);
    // Setting the same host again returns early and so does not cut short a retry delay that is
    // running.
    if (host == _host) return;
    _host = host;
    HostChanged(AnalyticsLane::Host);
    // The custom lane follows the general host only while it has none of its own; otherwise its
    // retry state has to stay as it is.
    if (_customHost.empty()) HostChanged(AnalyticsLane::Custom);
}

void AnalyticsClient::setCustomEventHost(const std::string& host) {
    if (!host.empty() && !IsWebUrl(host)) {
        Engine::Debug::LogWarning(
            "analytics: the custom-event host must be an http:// or https:// URL; it stays as it was");
        return;
    }
    std::lock_guard lock(_lock);
    // An empty value sends custom events back to the general host, and HostChanged then lets that
    // lane try it at once.
    if (host == _customHost) return;
    _customHost = host;
    HostChanged(AnalyticsLane::Custom);
}

void AnalyticsClient::onQuit() {
    std::vector<std::string> notes;
    {
        std::unique_lock lock(_lock);
        if (!_started) return;
        // Releases the mutex while it waits for the thread, and batches may still be delivered
        // during the grace; the unsent events are therefore counted only afterwards.
        StopSender(_options.quitGrace, lock);
        size_t unsent = _lanes[0].events.size() + _lanes[1].events.size();
        SaveUnsent();
        if (unsent > 0 && !_folder.empty())
            Note("analytics: " + Plural(unsent, "event") + " not sent yet, kept for the next start");
        if (_dropped > 0) Note("analytics: " + Plural(_dropped, "event") + " dropped in this run");
        // Clears the events, the retry times and the batch cap, so it must come after SaveUnsent.
        // The hosts set by the application stay for the next onStart.
        for (Lane& lane : _lanes) lane = Lane{};
        _started = false;
        _identity.reset();
        _fileHolds = false;
        _dropped = 0;
        notes = TakeNotes();
    }
    Write(notes);
}

bool AnalyticsClient::started() const {
    std::lock_guard lock(_lock);
    return _started;
}
// Includes the events of a batch under way, since they leave their lane only when its answer has
// been handled.
size_t AnalyticsClient::waiting() const {
    std::lock_guard lock(_lock);
    return _lanes[0].events.size() + _lanes[1].events.size();
}
uint64_t AnalyticsClient::dropped() const {
    std::lock_guard lock(_lock);
    return _dropped;
}
uint64_t AnalyticsClient::failedAttempts() const {
    std::lock_guard lock(_lock);
    return _failedAttempts;
}
std::string AnalyticsClient::deviceId() const {
    std::lock_guard lock(_lock);
    return _deviceId;
}

// ---- Queue (lock held) ----

void AnalyticsClient::Push(AnalyticsLane lane, Json event) {
    // The event becomes text here, once; batches and the saved file both use that same text.
    Queue(lane, _identity, JsonText(event));
}

void AnalyticsClient::Queue(AnalyticsLane lane, std::shared_ptr<const AnalyticsIdentity> identity,
                            std::string json) {
    if (_options.maxWaiting == 0) return;
    // Makes room before adding, so the total never exceeds maxWaiting. As maxWaiting is at least 1
    // here, some lane has an event and oldest is set.
    while (_lanes[0].events.size() + _lanes[1].events.size() >= _options.maxWaiting) {
        // The oldest of both lanes goes.
        Lane* oldest = nullptr;
        for (Lane& l : _lanes)
            if (!l.events.empty() && (!oldest || l.events.front().seq < oldest->events.front().seq))
                oldest = &l;
        oldest->events.pop_front();
        ++_dropped;
        // Noted at the first drop and then at every thousandth (1, 1000, 2000), so a full queue
        // does not flood the log.
        if (_dropped == 1 || _dropped % 1000 == 0)
            Note("analytics: " + std::to_string(_options.maxWaiting) +
                 " events are waiting, the most allowed; the oldest was dropped (" +
                 Plural(_dropped, "event") + " dropped in all)");
    }
    _lanes[static_cast<int>(lane)].events.push_back(
        Pending{_nextSeq++, std::move(identity), std::move(json), Clock::now()});
    _wake.notify_all();
}

// A custom event goes to the custom host, else the general one, else the default. If all are empty
// the result is empty, and Run leaves the lane waiting.
std::string AnalyticsClient::UrlOf(AnalyticsLane lane) const {
    if (lane == AnalyticsLane::Custom && !_customHost.empty()) return _customHost;
    return _host.empty() ? _defaultHost : _host;
}

void AnalyticsClient::HostChanged(AnalyticsLane lane) {
    Lane& l = _lanes[static_cast<int>(lane)];
    l.retryDelay = std::chrono::milliseconds(0);
    // The zero time point lies in the past, so the lane no longer waits for a retry.
    l.retryAt = {};
    l.batchCap = 0;  // a new host takes whole batches until it says otherwise
    _wake.notify_all();
}

void AnalyticsClient::Note(std::string line) {
    if (_notes.size() < kMaxNotes) {
        _notes.push_back(std::move(line));
    } else {
        ++_notesLeftOut;
    }
}

std::vector<std::string> AnalyticsClient::TakeNotes() {
    std::vector<std::string> notes = std::move(_notes);
    // A moved-from vector is valid but its content is unspecified, so it is cleared before being
    // used again.
    _notes.clear();
    if (_notesLeftOut > 0) notes.push_back("analytics: " + Plural(_notesLeftOut, "more line") + " left out");
    _notesLeftOut = 0;
    return notes;
}

// Call without the mutex held: logging then cannot hold up the sender thread.
void AnalyticsClient::Write(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) Engine::Debug::Log(line);
}

// ---- The data folder (lock held) ----

void AnalyticsClient::LoadDeviceId() {
    if (!_folder.empty()) {
        // A missing or unreadable file counts as empty text. Line ends are stripped because the id
        // is written with a newline after it.
        std::string text = Engine::ReadWholeFile((fs::path(_folder) / kDeviceIdFile).string()).value_or("");
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (IsDeviceId(text)) {
            _deviceId = text;
            return;
        }
    }
    std::random_device device;
    _deviceId = RandomHex(device, 32);
    // Without a folder the id cannot be kept, and the next onStart makes another. If the write
    // below fails, the new id still serves this run.
    if (_folder.empty()) return;
    std::string error;
    if (!Engine::WriteFileAtomically(fs::path(_folder) / kDeviceIdFile, _deviceId + "\n", &error))
        Note("analytics: cannot keep the device id: " + error);
}

void AnalyticsClient::LoadKept() {
    if (_folder.empty()) return;
    fs::path path = fs::path(_folder) / kUnsentFile;
    Engine::RemoveLeftoverTempFiles(path);
    auto text = Engine::ReadWholeFile(path.string());
    if (!text) return;
    std::vector<std::shared_ptr<const AnalyticsIdentity>> identities;
    size_t loaded = 0;
    size_t damaged = 0;
    size_t start = 0;
    while (start < text->size()) {
        size_t end = text->find('\n', start);
        // The last line may lack its newline; it is then read up to the end of the text.
        if (end == std::string::npos) end = text->size();
        std::string_view line(text->data() + start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        auto saved = ParseSavedLine(line);
        if (!saved) {
            ++damaged;
            continue;
        }
        // Lines with equal identities share one object, so StartBatch can mostly match them by
        // pointer without comparing the fields.
        auto same = std::find_if(identities.begin(), identities.end(),
                                 [&](const auto& i) { return *i == saved->identity; });
        if (same == identities.end())
            same = identities.insert(identities.end(),
                                     std::make_shared<const AnalyticsIdentity>(std::move(saved->identity)));
        // Goes through the normal limit: with maxWaiting 3 and five kept lines, the first two are
        // dropped again as the oldest.
        Queue(saved->lane, *same, std::move(saved->eventJson));
        ++loaded;
    }
    if (damaged > 0) Note("analytics: " + Plural(damaged, "damaged line") + " of the unsent events left out");
    if (loaded == 0) {
        std::error_code ec;
        fs::remove(path, ec);
        return;
    }
    _fileHolds = true;
    // Queue numbers each event as it adds it, so the last kept event has the number just before
    // the next free one.
    _savedUpTo = _nextSeq - 1;
    Note("analytics: " + Plural(loaded, "event") + " of an earlier run to send");
}

// Writes all waiting events of both lanes, replacing the file as a whole. The list holds pointers
// into the lanes, which is valid because the mutex is held and nothing is added or removed
// meanwhile.
void AnalyticsClient::SaveUnsent() {
    if (_folder.empty()) return;
    fs::path path = fs::path(_folder) / kUnsentFile;
    std::vector<std::pair<const Pending*, AnalyticsLane>> all;
    for (int i = 0; i < 2; ++i)
        for (const Pending& p : _lanes[i].events) all.emplace_back(&p, static_cast<AnalyticsLane>(i));
    if (all.empty()) {
        std::error_code ec;
        fs::remove(path, ec);
        _fileHolds = false;
        return;
    }
    // Merges the lanes back into the order the events were queued in; LoadKept numbers them by
    // their place in the file.
    std::sort(all.begin(), all.end(),
              [](const auto& a, const auto& b) { return a.first->seq < b.first->seq; });
    std::string text;
    for (const auto& [p, lane] : all) {
        text += SavedLine(SavedEvent{lane, *p->identity, p->json});
        text += '\n';
    }
    std::string error;
    if (!Engine::WriteFileAtomically(path, text, &error)) {
        Note("analytics: cannot save the unsent events: " + error);
        // On failure _fileHolds and _savedUpTo keep their values, as they still describe the last
        // save that worked.
        return;
    }
    _fileHolds = true;
    _savedUpTo = all.back().first->seq;
}

// The file goes only when no saved event is left in a lane. With events saved up to 12, fronts of
// 13 and 20 mean that it can be removed; a front of 12 keeps it.
void AnalyticsClient::ForgetSavedFileIfSent() {
    if (!_fileHolds) return;
    for (const Lane& lane : _lanes)
        if (!lane.events.empty() && lane.events.front().seq <= _savedUpTo) return;
    std::error_code ec;
    fs::remove(fs::path(_folder) / kUnsentFile, ec);
    _fileHolds = false;
}

// ---- The sender thread ----

void AnalyticsClient::StopSender(std::chrono::milliseconds grace, std::unique_lock<std::mutex>& lock) {
    // Not joinable means never started or already joined, so a second stop does nothing.
    if (!_sender.joinable()) return;
    _stopping = true;
    _stopDeadline = Clock::now() + grace;
    _wake.notify_all();
    // Run needs the mutex to see the stop flag and leave its loop; joining with it held would
    // deadlock.
    lock.unlock();
    _sender.join();
    lock.lock();
    _stopping = false;
}

// Holds the mutex except while waiting. Each pass finishes ended requests, starts the batches that
// are due and works out the next due time afresh, so an early or spurious wake-up does no harm.
void AnalyticsClient::Run() {
    std::unique_lock lock(_lock);
    for (;;) {
        auto now = Clock::now();
        bool underWay = false;
        std::optional<Clock::time_point> next;
        for (int i = 0; i < 2; ++i) {
            Lane& lane = _lanes[i];
            auto which = static_cast<AnalyticsLane>(i);
            if (lane.request) {
                if (!lane.request->isDone()) {
                    underWay = true;
                    continue;
                }
                // Goes on below instead of waiting for the next pass, so the lane's next batch can
                // start right away.
                FinishBatch(lane, which, now);
            }
            // While stopping no new batch begins; those under way may still end until the
            // deadline.
            if (_stopping || lane.events.empty() || UrlOf(which).empty()) continue;
            bool full = lane.events.size() >= BatchCap(lane);
            // With a batch delay of 5 s, an event queued at second 10 is due at 15, or at once if
            // the batch is full. A retry time of 20 overrides both, so a full lane does not press
            // a failing host.
            Clock::time_point due = std::max(
                lane.retryAt, full ? Clock::time_point{} : lane.events.front().queued + _options.batchDelay);
            if (due <= now) {
                // StartBatch stands on the left of the || so that it runs even when the other lane
                // already has a transfer under way.
                underWay = StartBatch(lane, which) || underWay;
            } else if (!next || due < *next) {
                next = due;
            }
        }
        if (_stopping && (!underWay || now >= _stopDeadline)) break;
        if (underWay) {
            // A transfer ends on the worker's thread without telling this one: look again shortly.
            _wake.wait_for(lock, std::chrono::milliseconds(10));
        } else if (next) {
            _wake.wait_until(lock, *next);
        } else {
            _wake.wait(lock);
        }
    }
    // Batches still under way are abandoned; their events stay unsent.
    for (Lane& lane : _lanes) lane.request.reset();
}

// At least 1 even if the option is 0, because StartBatch has to put an event into each batch it
// posts. The cap learned from the host comes before the option.
size_t AnalyticsClient::BatchCap(const Lane& lane) const {
    return std::max<size_t>(1, lane.batchCap > 0 ? lane.batchCap : _options.maxBatchEvents);
}

bool AnalyticsClient::StartBatch(Lane& lane, AnalyticsLane which) {
    const std::string url = UrlOf(which);
    while (!lane.events.empty()) {
        const auto identity = lane.events.front().identity;
        std::string body = BatchEnvelopeStart(*identity, _deviceId);
        const size_t limit = _options.maxBatchBytes;
        // An event too large even on its own would block its lane for good, so it is dropped and
        // the next one is tried.
        if (body.size() + lane.events.front().json.size() + BatchEnvelopeEnd.size() > limit) {
            Note("analytics: an event of " + std::to_string(lane.events.front().json.size()) +
                 " bytes does not fit in a batch; dropped");
            lane.events.pop_front();
            ++_dropped;
            // The dropped event may have been the last one the saved file was kept for.
            ForgetSavedFileIfSent();
            continue;
        }
        size_t count = 0;
        uint64_t last = 0;
        for (const Pending& e : lane.events) {
            if (count == BatchCap(lane)) break;
            // The envelope names one identity, so a batch ends where the identity changes. The
            // pointers are compared first, and the fields only when those differ.
            if (e.identity != identity && !(*e.identity == *identity)) break;
            // Counts the comma and the closing text too. With a limit of 100, a start of 40, an
            // end of 2 and events of 30 bytes, the first makes 72 and fits; the second would make
            // 103 and waits for the next batch.
            if (body.size() + (count > 0 ? 1 : 0) + e.json.size() + BatchEnvelopeEnd.size() > limit) break;
            if (count > 0) body += ',';
            body += e.json;
            ++count;
            last = e.seq;
        }
        body += BatchEnvelopeEnd;
        auto request = Engine::WebRequest::Post(url, std::move(body), "application/json");
        request.SetTimeout(_options.requestTimeout);
        request.SetTotalTimeout(_options.requestTotalTimeout);
        request.SetMaxBodyBytes(kMaxAnswerBytes);
        request.SendInBackground();
        lane.request.emplace(std::move(request));
        // The events stay in the lane while the request runs; this number tells FinishBatch which
        // of them it carried.
        lane.batchLast = last;
        lane.batchCount = count;
        // Kept so that a failure can be told apart from one at a host that has been replaced
        // since.
        lane.batchUrl = url;
        return true;
    }
    return false;
}

void AnalyticsClient::FinishBatch(Lane& lane, AnalyticsLane which, Clock::time_point now) {
    const Engine::WebRequest& r = *lane.request;
    long status = r.responseCode();
    bool delivered = r.result() == Engine::WebRequestResult::Success && status >= 200 && status < 300;
    bool tooLarge = r.isHttpError() && status == 413;
    // The batch itself is at fault: sending it again cannot help.
    bool refused = r.isHttpError() && (status == 400 || (tooLarge && lane.batchCount <= 1));
    if (tooLarge && !refused) {
        // Smaller batches to this host from now on; the same events go again at once.
        lane.batchCap = std::max<size_t>(1, lane.batchCount / 2);
        lane.retryAt = {};
    } else if (delivered || refused) {
        size_t gone = 0;
        // Goes by number, not by count, because Queue may have dropped events of this batch
        // meanwhile: if it carried 5 to 9 and 5 was dropped, only 6 to 9 are removed and later
        // events stay.
        while (!lane.events.empty() && lane.events.front().seq <= lane.batchLast) {
            lane.events.pop_front();
            ++gone;
        }
        if (refused) {
            _dropped += gone;
            Note("analytics: " + lane.batchUrl + " refused " + Plural(gone, "event") + " (" + r.error() +
                 "); dropped");
        }
        lane.retryDelay = std::chrono::milliseconds(0);
        lane.retryAt = {};
        ForgetSavedFileIfSent();
    } else {
        ++_failedAttempts;
        if (lane.batchUrl != UrlOf(which)) {
            // The host changed meanwhile: the new one is tried at once.
            lane.retryDelay = std::chrono::milliseconds(0);
            lane.retryAt = {};
        } else {
            // Doubles after each failure up to the maximum: with 5 s and 60 s as limits the delays
            // are 5, 10, 20, 40, 60 and then 60 again. An answer that settles a batch sets it back
            // to 0.
            lane.retryDelay = lane.retryDelay.count() == 0 ? _options.minRetry
                                                           : std::min(lane.retryDelay * 2, _options.maxRetry);
            lane.retryAt = now + lane.retryDelay;
            std::string why = r.error().empty() ? "HTTP status " + std::to_string(status) : r.error();
            Note("analytics: sending " + Plural(lane.batchCount, "event") + " to " + lane.batchUrl +
                 " failed (" + why + "); next try in " + Seconds(lane.retryDelay) + " s");
        }
    }
    // Comes last because r refers to this request; once it is empty, Run can start the lane's next
    // batch.
    lane.request.reset();
}

}  // namespace Sdk
