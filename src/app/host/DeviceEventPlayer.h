// Replays parsed device events as the game time reaches them.
#pragma once

#include <utility>
#include <vector>

#include "app/host/DeviceEvents.h"

namespace App {

// Delivers, in file order, the events whose time has come; keeps its place between calls.
class DeviceEventPlayer {
public:
    explicit DeviceEventPlayer(std::vector<DeviceEvent> events) : _events(std::move(events)) {}
    void DeliverDue(double gameTime);
    bool finished() const { return _next >= _events.size(); }

private:
    std::vector<DeviceEvent> _events;
    size_t _next = 0;
};

}  // namespace App
