// The analytics client's texts: events, the batch a POST carries, the saved lines of unsent events, ids.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace Sdk {

// What a batch names besides its events: the values of the last onStart before the events were made.
struct AnalyticsIdentity {
    std::string appId;
    std::string channel;
    std::string version;
    bool operator==(const AnalyticsIdentity&) const = default;
};

// Events go to the collection endpoint or, for custom events, to the custom-event endpoint.
enum class AnalyticsLane { Host = 0, Custom = 1 };

// JSON text of a value; bytes that are not UTF-8 (script strings may hold any) become U+FFFD.
std::string JsonText(const nlohmann::ordered_json& value);

// `{"appId":…,"channel":…,"version":…,"deviceId":…,"events":[…]}` around events already in JSON text.
std::string BatchEnvelopeStart(const AnalyticsIdentity& identity, const std::string& deviceId);
inline constexpr std::string_view BatchEnvelopeEnd = "]}";

// One saved unsent event: one line of JSON naming its lane and identity, with the event inside.
struct SavedEvent {
    AnalyticsLane lane = AnalyticsLane::Host;
    AnalyticsIdentity identity;
    std::string eventJson;
};
std::string SavedLine(const SavedEvent& event);
// Nothing for a line that is not one (a damaged file loses only its damaged lines).
std::optional<SavedEvent> ParseSavedLine(std::string_view line);

// Device ids are 32 lower-case hexadecimal digits (128 random bits); event ids 16.
bool IsDeviceId(std::string_view text);
// `digits` hexadecimal digits, four bits from each draw of `random` (any generator of 32 bits or more).
template <class Random>
std::string RandomHex(Random& random, size_t digits) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    while (out.size() < digits) {
        uint64_t bits = random();
        for (int i = 0; i < 8 && out.size() < digits; ++i, bits >>= 4) out += hex[bits & 15];
    }
    return out;
}

}  // namespace Sdk
