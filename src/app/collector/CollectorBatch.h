// What the analytics collector makes of one POSTed batch: one JSON line per event, or why it is refused.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace App {

struct CollectorBatch {
    int status = 200;  // 200, or 400 when the body is not a batch
    std::string error;
    std::vector<std::string> lines;
};

// A batch is a JSON object with the strings "appId", "channel", "version" and "deviceId" and an array
// "events" of objects. Each event becomes one line: the four batch fields, then the event's own fields
// (one of the four names inside an event is left out: the batch's value stands).
CollectorBatch ReadCollectorBatch(std::string_view body);

}  // namespace App
