// Delivery of messages by name to the components of one object.
#include "engine/Message.h"

#include <charconv>

#include "engine/Debug.h"
#include "engine/GameObject.h"

namespace Engine {

// Delivers a named message to the handlers of one object's components and converts its loosely
// typed argument for them. SendMessage passes the argument on unchanged; a handler picks the
// conversion it wants, so one message can carry a number, a flag or text.
float MessageFloat(const MessageArg& arg, float fallback) {
    if (auto* d = std::get_if<double>(&arg)) return static_cast<float>(*d);
    if (auto* i = std::get_if<int>(&arg)) return static_cast<float>(*i);
    if (auto* b = std::get_if<bool>(&arg)) return *b ? 1.f : 0.f;
    if (auto* s = std::get_if<std::string>(&arg)) {
        try {
            // Parses a leading number, so "12abc" gives 12; text without one, or out of float
            // range, throws and ends at the fallback.
            return std::stof(*s);
        } catch (...) {
        }
    }
    return fallback;
}

std::string MessageString(const MessageArg& arg) {
    if (auto* s = std::get_if<std::string>(&arg)) return *s;
    if (auto* d = std::get_if<double>(&arg)) {
        char buf[64];
        // Writes the shortest text that reads back as the same double, whatever the locale: 5.0
        // becomes "5". No terminator is written, hence the length from r.ptr.
        auto r = std::to_chars(buf, buf + sizeof buf, *d);
        return std::string(buf, r.ptr);
    }
    if (auto* i = std::get_if<int>(&arg)) return std::to_string(*i);
    if (auto* b = std::get_if<bool>(&arg)) return *b ? "True" : "False";
    return {};
}

bool SendMessage(GameObject* target, const std::string& operation, const MessageArg& arg,
                 SendMessageOptions options) {
    bool handled = false;
    if (target) {
        // Handlers may add or destroy components: look them up by index each time.
        for (size_t i = 0; i < target->components().size(); ++i) {
            Component* c = target->components()[i].get();
            // A component awaiting destruction gets no message and does not count as a receiver.
            if (c->destroyRequested()) continue;
            if (const auto* handler = c->FindMessageHandler(operation)) {
                handled = true;
                (*handler)(arg);
            }
        }
    }
    // A null target also arrives here unhandled, so it is logged like an object without a handler.
    if (!handled && options == SendMessageOptions::RequireReceiver) {
        Debug::LogError("SendMessage " + operation + " has no receiver!");
    }
    return handled;
}

}  // namespace Engine
