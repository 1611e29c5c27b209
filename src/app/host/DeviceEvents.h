// Timed device events the desktop host replays (native messages to scene objects, keys, focus, pause, quit),
// and the parser of the file that lists them.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace App {

struct DeviceEvent {
    enum class Kind { Message, Key, Pointer, Acceleration, Focus, Pause, Quit };
    double time = 0;  // game seconds from start
    Kind kind = Kind::Message;
    std::string object;     // Message: the receiving object's name
    std::string operation;  // Message: the operation; Key: the key name
    std::string argument;   // Message: the rest of the line, or the decoded quoted argument; Focus/Pause:
                            // "true" or "false"; Pointer: down, up, move or tap (down and up in one frame)
    float x = 0, y = 0;     // Pointer: screen position; Acceleration: x and y
    float z = 0;            // Acceleration: z (units of gravity)
};

struct DeviceEventsError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One event a line: "<seconds> <Object> <Operation> [argument...]" for a native message, or
// "<seconds> @key <Name>", "@pointer down|up|move|tap <x> <y>", "@acceleration <x> <y> <z>",
// "@focus true|false", "@pause true|false",
// "@quit". "#" starts a comment line. A message argument that starts with a double quote is quoted: it
// ends at the next unescaped quote and decodes \\ \" \n \r \t \xHH, so it may hold any bytes.
// Times are finite seconds, not negative, and never earlier than the event line before.
// A pure function of the text: a malformed line is a DeviceEventsError naming its line number.
std::vector<DeviceEvent> ParseDeviceEvents(const std::string& text);
std::vector<DeviceEvent> LoadDeviceEvents(const std::string& path);

}  // namespace App
