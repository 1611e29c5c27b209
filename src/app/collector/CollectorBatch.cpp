// Batches read with nlohmann-json (which refuses text that is not UTF-8), lines written in field order.
#include "app/collector/CollectorBatch.h"

#include <nlohmann/json.hpp>

namespace App {

namespace {
using Json = nlohmann::ordered_json;
constexpr const char* kBatchFields[] = {"appId", "channel", "version", "deviceId"};

CollectorBatch Refused(std::string error) {
    return CollectorBatch{400, std::move(error), {}};
}
}  // namespace

CollectorBatch ReadCollectorBatch(std::string_view body) {
    // The last argument turns exceptions off, so a body that is not JSON comes back as a discarded
    // value and is refused below.
    Json batch = Json::parse(body.begin(), body.end(), nullptr, false);
    if (batch.is_discarded()) return Refused("not JSON");
    if (!batch.is_object()) return Refused("not a JSON object");
    Json head = Json::object();
    for (const char* field : kBatchFields) {
        auto it = batch.find(field);
        if (it == batch.end() || !it->is_string()) return Refused(std::string("no string \"") + field + "\"");
        head[field] = *it;
    }
    auto events = batch.find("events");
    if (events == batch.end() || !events->is_array()) return Refused("no array \"events\"");
    CollectorBatch out;
    out.lines.reserve(events->size());
    for (const Json& event : *events) {
        // One bad event refuses the whole batch: the lines already built are dropped with `out`,
        // so a batch is taken entirely or not at all.
        if (!event.is_object()) return Refused("an event that is not a JSON object");
        // Copying `head` puts the four batch fields first in each line, since ordered_json keeps
        // insertion order.
        Json line = head;
        for (const auto& [key, value] : event.items())
            if (!line.contains(key)) line[key] = value;
        // dump() without an indent escapes line breaks inside strings, so an event cannot spread
        // over two lines.
        out.lines.push_back(line.dump());
    }
    return out;
}

}  // namespace App
