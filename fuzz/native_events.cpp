// libFuzzer target: outside bytes as a `--native` events file. A refusal names a line of the text; accepted
// events have finite times that never go back and fields of their kind; written again (every message
// argument quoted) they parse to the same events; and any bytes survive the quoted form.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/host/DeviceEvents.h"

using App::DeviceEvent;

namespace {
void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// The documented quoted form: every byte that is not printable ASCII as \xHH.
std::string Quoted(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (char c : bytes) {
        auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else if (u >= 0x20 && u < 0x7f)
            out += c;
        else
            out += std::string("\\x") + digits[u >> 4] + digits[u & 15];
    }
    return out + "\"";
}

std::string Number(double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    return text;
}

// One line per event, in the file's syntax.
std::string Write(const std::vector<DeviceEvent>& events) {
    std::string text;
    for (const DeviceEvent& e : events) {
        text += Number(e.time, 17) + " ";
        switch (e.kind) {
            case DeviceEvent::Kind::Message:
                text += e.object + " " + e.operation + " " + Quoted(e.argument);
                break;
            case DeviceEvent::Kind::Key:
                text += "@key " + e.operation;
                break;
            case DeviceEvent::Kind::Pointer:
                text += "@pointer " + e.argument + " " + Number(e.x, 9) + " " + Number(e.y, 9);
                break;
            case DeviceEvent::Kind::Focus:
                text += "@focus " + e.argument;
                break;
            case DeviceEvent::Kind::Pause:
                text += "@pause " + e.argument;
                break;
            case DeviceEvent::Kind::Quit:
                text += "@quit";
                break;
        }
        text += "\n";
    }
    return text;
}

bool SameEvent(const DeviceEvent& a, const DeviceEvent& b) {
    return a.time == b.time && a.kind == b.kind && a.object == b.object && a.operation == b.operation &&
           a.argument == b.argument && a.x == b.x && a.y == b.y;
}

// A word as the parser splits lines: not empty, no blank of any kind.
bool IsWord(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}

size_t LineCount(const std::string& text) {
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    return lines + (!text.empty() && text.back() != '\n');
}

void CheckFields(const DeviceEvent& e) {
    switch (e.kind) {
        case DeviceEvent::Kind::Message:
            Check(IsWord(e.object));
            Check(IsWord(e.operation));
            Check(e.object != "@key" && e.object != "@pointer" && e.object != "@focus" &&
                  e.object != "@pause" && e.object != "@quit");
            break;
        case DeviceEvent::Kind::Key:
            Check(e.operation == "Escape");
            break;
        case DeviceEvent::Kind::Pointer:
            Check(e.argument == "down" || e.argument == "up" || e.argument == "move" || e.argument == "tap");
            Check(std::isfinite(e.x) && std::isfinite(e.y));
            break;
        case DeviceEvent::Kind::Focus:
        case DeviceEvent::Kind::Pause:
            Check(e.argument == "true" || e.argument == "false");
            break;
        case DeviceEvent::Kind::Quit:
            break;
    }
}

void CheckText(const std::string& text) {
    std::vector<DeviceEvent> events;
    try {
        events = App::ParseDeviceEvents(text);
    } catch (const App::DeviceEventsError& e) {
        // "line N: ..." with N a line of the text.
        const char* what = e.what();
        Check(std::strncmp(what, "line ", 5) == 0);
        char* end = nullptr;
        unsigned long line = std::strtoul(what + 5, &end, 10);
        Check(end != what + 5 && std::strncmp(end, ": ", 2) == 0);
        Check(line >= 1 && line <= LineCount(text));
        return;
    }
    Check(events.size() <= LineCount(text));
    for (size_t i = 0; i < events.size(); ++i) {
        Check(std::isfinite(events[i].time) && events[i].time >= 0);
        Check(i == 0 || events[i].time >= events[i - 1].time);
        CheckFields(events[i]);
    }
    std::vector<DeviceEvent> again = App::ParseDeviceEvents(Write(events));
    Check(again.size() == events.size());
    for (size_t i = 0; i < events.size(); ++i) Check(SameEvent(again[i], events[i]));
}

// The bytes as one quoted message argument come back unchanged.
void CheckQuotedForm(const std::string& bytes) {
    std::vector<DeviceEvent> events = App::ParseDeviceEvents("0 SDKControl Op " + Quoted(bytes) + "\n");
    Check(events.size() == 1 && events[0].kind == DeviceEvent::Kind::Message && events[0].argument == bytes);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    CheckText(bytes);
    CheckQuotedForm(bytes);
    return 0;
}
