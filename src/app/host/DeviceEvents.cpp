// Parsing and delivery of replayed device events.
#include "app/host/DeviceEvents.h"

#include <fstream>
#include <sstream>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Message.h"
#include "engine/World.h"

namespace App {
namespace {

bool ParseBool(const std::string& word, int line) {
    if (word == "true") return true;
    if (word == "false") return false;
    throw DeviceEventsError("line " + std::to_string(line) + ": expected true or false, got \"" + word + "\"");
}

}  // namespace

std::vector<DeviceEvent> ParseDeviceEvents(const std::string& text) {
    std::vector<DeviceEvent> events;
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        ++line;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::istringstream words(raw);
        std::string first;
        if (!(words >> first) || first[0] == '#') continue;
        DeviceEvent e;
        try {
            size_t used = 0;
            e.time = std::stod(first, &used);
            if (used != first.size() || e.time < 0) throw std::invalid_argument("time");
        } catch (const std::exception&) {
            throw DeviceEventsError("line " + std::to_string(line) + ": \"" + first + "\" is not a time in seconds");
        }
        std::string what;
        if (!(words >> what)) throw DeviceEventsError("line " + std::to_string(line) + ": nothing after the time");
        std::string rest;
        std::getline(words >> std::ws, rest);
        if (what == "@key") {
            e.kind = DeviceEvent::Kind::Key;
            e.operation = rest;
            if (rest != "Escape") throw DeviceEventsError("line " + std::to_string(line) + ": unknown key \"" + rest + "\"");
        } else if (what == "@pointer") {
            e.kind = DeviceEvent::Kind::Pointer;
            std::istringstream parts(rest);
            std::string extra;
            if (!(parts >> e.argument >> e.x >> e.y) || (parts >> extra) ||
                (e.argument != "down" && e.argument != "up" && e.argument != "move" && e.argument != "tap"))
                throw DeviceEventsError("line " + std::to_string(line) + ": expected @pointer down|up|move|tap X Y");
        } else if (what == "@focus" || what == "@pause") {
            e.kind = what == "@focus" ? DeviceEvent::Kind::Focus : DeviceEvent::Kind::Pause;
            e.argument = ParseBool(rest, line) ? "true" : "false";
        } else if (what == "@quit") {
            e.kind = DeviceEvent::Kind::Quit;
        } else {
            e.kind = DeviceEvent::Kind::Message;
            e.object = what;
            std::istringstream parts(rest);
            if (!(parts >> e.operation))
                throw DeviceEventsError("line " + std::to_string(line) + ": a message needs an object and an operation");
            std::getline(parts >> std::ws, e.argument);
        }
        events.push_back(std::move(e));
    }
    return events;
}

std::vector<DeviceEvent> LoadDeviceEvents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DeviceEventsError("cannot read device events file " + path);
    std::stringstream text;
    text << in.rdbuf();
    return ParseDeviceEvents(text.str());
}

void DeviceEventPlayer::DeliverDue(double gameTime) {
    while (_next < _events.size() && _events[_next].time <= gameTime) {
        const DeviceEvent& e = _events[_next++];
        Engine::World& world = Engine::World::Current();
        switch (e.kind) {
            case DeviceEvent::Kind::Message:
                // As a native layer does: find the object by name, then call the operation with one string.
                Engine::SendMessage(Engine::GameObject::Find(e.object), e.operation, e.argument);
                break;
            case DeviceEvent::Kind::Key:
                Engine::Input::PressKey(Engine::KeyCode::Escape);
                Engine::Input::ReleaseKey(Engine::KeyCode::Escape);  // held for this frame only
                break;
            case DeviceEvent::Kind::Pointer: {
                Engine::Vector2 at{e.x, e.y};
                if (e.argument == "move") Engine::Input::PointerMove(at);
                if (e.argument == "down" || e.argument == "tap") Engine::Input::PointerDown(0, at);
                if (e.argument == "up" || e.argument == "tap") Engine::Input::PointerUp(0, at);
                break;
            }
            case DeviceEvent::Kind::Focus: world.SendFocus(e.argument == "true"); break;
            case DeviceEvent::Kind::Pause: world.SendPause(e.argument == "true"); break;
            case DeviceEvent::Kind::Quit: Engine::Application::Quit(0); break;
        }
    }
}

}  // namespace App
