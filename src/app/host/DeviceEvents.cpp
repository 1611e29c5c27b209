// The device-events file and its parser, a pure function of the text (delivery is DeviceEventPlayer's).
#include "app/host/DeviceEvents.h"

#include <cmath>
#include <sstream>
#include <string_view>

#include "engine/FileRead.h"

namespace App {
namespace {

// Turns the text of a device events file into a list of events in time order, or throws at the
// first line it cannot accept. The loader reads the file and hands its text to the parser, which
// takes the time and the next word of a line and lets that word choose the event kind. A word that
// is no known @ command is taken as the name of the object that receives a message. The helpers
// for true/false words and quoted arguments are given the line number so that their errors can
// name it.
bool ParseBool(const std::string& word, int line) {
    if (word == "true") return true;
    if (word == "false") return false;
    throw DeviceEventsError("line " + std::to_string(line) + ": expected true or false, got \"" + word +
                            "\"");
}

// Gives -1 for a character that is no hex digit, which keeps it apart from the digit 0.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// An escape as an error message names it, whatever byte follows the backslash.
std::string EscapeName(char c) {
    // Where char is signed, a byte above 0x7f would be negative and give a negative index into the
    // digits below.
    auto u = static_cast<unsigned char>(c);
    if (u > 0x20 && u < 0x7f) return std::string("\\") + c;
    static const char digits[] = "0123456789ABCDEF";
    return std::string("\\ followed by byte 0x") + digits[u >> 4] + digits[u & 15];
}

// Decodes `text`, which starts with a double quote, up to its closing quote; only blanks may follow.
std::string Unquote(const std::string& text, int line) {
    auto fail = [line](const std::string& why) {
        return DeviceEventsError("line " + std::to_string(line) + ": " + why);
    };
    std::string out;
    // Starts past the opening quote, which the caller has already seen.
    size_t i = 1;
    for (;; ++i) {
        if (i >= text.size()) throw fail("quoted argument has no closing \"");
        char c = text[i];
        if (c == '"') break;
        if (c != '\\') {
            out += c;
            continue;
        }
        // Steps onto the byte after the backslash; a backslash that ends the line leaves the quote
        // open.
        if (++i >= text.size()) throw fail("quoted argument has no closing \"");
        // The two strings run in parallel: the letter at position k decodes to the byte at
        // position k, so n at 2 gives a newline. They must be changed together.
        static constexpr std::string_view letters = "\\\"nrt", bytes = "\\\"\n\r\t";
        if (size_t k = letters.find(text[i]); k != std::string_view::npos) {
            out += bytes[k];
        } else if (text[i] == 'x') {
            // A digit beyond the end of the text counts as -1, so a cut escape fails like a wrong
            // digit. For \x41 the digits are 4 and 1, and 4 * 16 + 1 = 65 is the letter A.
            int high = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
            int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
            if (high < 0 || low < 0) throw fail("\\x in a quoted argument needs two hex digits");
            out += static_cast<char>(high * 16 + low);
            // Moves to the second digit; the loop's own step then passes it.
            i += 2;
        } else {
            throw fail("unknown escape " + EscapeName(text[i]) +
                       " in a quoted argument (use \\\\, \\\", \\n, \\r, \\t or \\xHH)");
        }
    }
    // Here i is still at the closing quote, so the check begins one byte later.
    for (size_t j = i + 1; j < text.size(); ++j)
        if (text[j] != ' ' && text[j] != '\t') throw fail("text after the closing \" of a quoted argument");
    return out;
}

}  // namespace

std::vector<DeviceEvent> ParseDeviceEvents(const std::string& text) {
    std::vector<DeviceEvent> events;
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        ++line;
        // getline strips only the newline, so a file with CRLF line ends would otherwise leave a
        // carriage return in the last argument.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::istringstream words(raw);
        std::string first;
        // Blank lines and comments are skipped after the line was counted, so error messages match
        // the line numbers an editor shows. Blanks may precede the #.
        if (!(words >> first) || first[0] == '#') continue;
        DeviceEvent e;
        // stod throws on text without a leading number and on overflow; the throw below sends the
        // other bad times to the same message. For "1.5s" stod reads 1.5 but uses 3 of 4
        // characters, so the time is refused.
        try {
            size_t used = 0;
            e.time = std::stod(first, &used);
            // nan and inf parse as numbers, but no frame ever starts at or after them.
            if (used != first.size() || !std::isfinite(e.time) || e.time < 0)
                throw std::invalid_argument("time");
        } catch (const std::exception&) {
            throw DeviceEventsError("line " + std::to_string(line) + ": \"" + first +
                                    "\" is not a time in seconds");
        }
        // Events are delivered in file order, so a time earlier than the one before would hold up the rest.
        if (!events.empty() && e.time < events.back().time)
            throw DeviceEventsError("line " + std::to_string(line) + ": time " + first +
                                    " is earlier than the time of the event before it");
        std::string what;
        if (!(words >> what))
            throw DeviceEventsError("line " + std::to_string(line) + ": nothing after the time");
        std::string rest;
        // Skips the blanks before the rest but keeps those inside and after it. With nothing left
        // the read fails and rest stays empty.
        std::getline(words >> std::ws, rest);
        if (what == "@key") {
            e.kind = DeviceEvent::Kind::Key;
            e.operation = rest;
            if (rest != "Escape")
                throw DeviceEventsError("line " + std::to_string(line) + ": unknown key \"" + rest + "\"");
        } else if (what == "@pointer") {
            e.kind = DeviceEvent::Kind::Pointer;
            std::istringstream parts(rest);
            // Reading one more word must fail; if it succeeds, the line has too much on it.
            std::string extra;
            if (!(parts >> e.argument >> e.x >> e.y) || (parts >> extra) ||
                (e.argument != "down" && e.argument != "up" && e.argument != "move" && e.argument != "tap"))
                throw DeviceEventsError("line " + std::to_string(line) +
                                        ": expected @pointer down|up|move|tap X Y");
        } else if (what == "@acceleration") {
            e.kind = DeviceEvent::Kind::Acceleration;
            std::istringstream parts(rest);
            std::string extra;
            if (!(parts >> e.x >> e.y >> e.z) || (parts >> extra) || !std::isfinite(e.x) ||
                !std::isfinite(e.y) || !std::isfinite(e.z))
                throw DeviceEventsError("line " + std::to_string(line) + ": expected @acceleration X Y Z");
        } else if (what == "@focus" || what == "@pause") {
            e.kind = what == "@focus" ? DeviceEvent::Kind::Focus : DeviceEvent::Kind::Pause;
            e.argument = ParseBool(rest, line) ? "true" : "false";
        } else if (what == "@quit") {
            e.kind = DeviceEvent::Kind::Quit;
        } else {
            e.kind = DeviceEvent::Kind::Message;
            // The first word is the object name as it stands, so a name with a blank in it cannot
            // be written here.
            e.object = what;
            std::istringstream parts(rest);
            if (!(parts >> e.operation))
                throw DeviceEventsError("line " + std::to_string(line) +
                                        ": a message needs an object and an operation");
            std::string argument;
            std::getline(parts >> std::ws, argument);
            // Only a leading quote starts decoding; an unquoted argument keeps its backslashes and
            // inner quotes as written.
            e.argument = argument.empty() || argument[0] != '"' ? argument : Unquote(argument, line);
        }
        events.push_back(std::move(e));
    }
    return events;
}

std::vector<DeviceEvent> LoadDeviceEvents(const std::string& path) {
    std::optional<std::string> text = Engine::ReadWholeFile(path);
    // An unreadable file is an error, while an empty one parses to an empty list.
    if (!text) throw DeviceEventsError("cannot read device events file " + path);
    return ParseDeviceEvents(*text);
}

}  // namespace App
