// The analytics client's texts: JSON through nlohmann-json, with invalid UTF-8 replaced, never refused.
#include "sdk/AnalyticsFormat.h"

namespace Sdk {

using Json = nlohmann::ordered_json;

// Batches and saved lines are built alike: a small object is serialized, its closing brace is cut
// off, and event text that is already JSON goes in as it stands. ParseSavedLine reverses SavedLine
// and returns nothing for a bad line instead of throwing. The functions keep no state between
// calls.
std::string JsonText(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string BatchEnvelopeStart(const AnalyticsIdentity& identity, const std::string& deviceId) {
    Json head = {{"appId", identity.appId},
                 {"channel", identity.channel},
                 {"version", identity.version},
                 {"deviceId", deviceId}};
    std::string text = JsonText(head);
    text.pop_back();  // the closing brace: the events follow
    // The text stays open: it is valid JSON only once comma-separated events and BatchEnvelopeEnd
    // follow.
    return text + ",\"events\":[";
}

std::string SavedLine(const SavedEvent& event) {
    Json line = {{"lane", event.lane == AnalyticsLane::Custom ? "custom" : "host"},
                 {"appId", event.identity.appId},
                 {"channel", event.identity.channel},
                 {"version", event.identity.version}};
    std::string text = JsonText(line);
    text.pop_back();
    // eventJson is not checked here, so it must be one complete JSON object without line breaks,
    // or ParseSavedLine will not read the line back.
    return text + ",\"event\":" + event.eventJson + "}";
}

std::optional<SavedEvent> ParseSavedLine(std::string_view line) {
    // With exceptions turned off, malformed text yields a discarded value, which the object check
    // below rejects.
    Json value = Json::parse(line.begin(), line.end(), nullptr, false);
    if (!value.is_object()) return std::nullopt;
    // The pointers returned point into `value`, so they hold only while it lives unchanged; the
    // result copies the strings.
    auto text = [&](const char* key) -> const std::string* {
        auto it = value.find(key);
        return it != value.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
    };
    const std::string* lane = text("lane");
    const std::string* appId = text("appId");
    const std::string* channel = text("channel");
    const std::string* version = text("version");
    auto event = value.find("event");
    if (!lane || (*lane != "host" && *lane != "custom") || !appId || !channel || !version ||
        event == value.end() || !event->is_object())
        return std::nullopt;
    return SavedEvent{*lane == "custom" ? AnalyticsLane::Custom : AnalyticsLane::Host,
                      {*appId, *channel, *version},
                      JsonText(*event)};
}

bool IsDeviceId(std::string_view text) {
    return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace Sdk
