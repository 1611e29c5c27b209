// Preference file text to values and back, with non-UTF-8 strings kept byte for byte.
#include "engine/PlayerPrefsFile.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

namespace Engine {

namespace {
using json = nlohmann::json;
// Read accepts only this format number, and Write stamps it. Both directions work cell by cell:
// ParseCell turns a one-member object such as {"int": 3} into a value and Cell does the reverse.
// Strings that fail IsJsonText go through BytesAsText on the way out and TextAsBytes on the way
// in, for keys as well as values. A cell that cannot be read costs only its own key, while a wrong
// outer shape makes the whole text invalid.
constexpr int kFormat = 1;

// Whether JSON can hold `s` as text: the serializer's own UTF-8 check decides, so what passes here is
// exactly what it writes without replacing anything.
bool IsJsonText(const std::string& s) {
    // The strict handler throws on invalid UTF-8; the dumped text itself is discarded.
    try {
        (void)json(s).dump(-1, ' ', false, json::error_handler_t::strict);
        return true;
    } catch (const json::exception&) {
        return false;
    }
}

// Byte b as the character U+00bb (UTF-8: itself below 0x80, else two bytes).
std::string BytesAsText(const std::string& bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        if (b < 0x80) {
            text += static_cast<char>(b);
        } else {
            // Byte 0xFF becomes 0xC3 0xBF: its top two bits go into the lead byte, its low six
            // into the second. Bytes 0x80 to 0xBF get the lead 0xC2, the rest 0xC3.
            text += static_cast<char>(0xC0 | (b >> 6));
            text += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return text;
}

// The inverse; nothing when a character lies above U+00FF. The input is valid UTF-8 (the parser checked).
std::optional<std::string> TextAsBytes(const std::string& text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            // 0xC2 and 0xC3 are the only leads of U+0080 to U+00FF. For 0xC3 0xBF, (3 << 6) | 0x3F
            // gives 0xFF back.
            bytes += static_cast<char>(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size()) {
            auto next = static_cast<unsigned char>(text[++i]);
            bytes += static_cast<char>(((c & 0x03) << 6) | (next & 0x3F));
        } else {
            return std::nullopt;
        }
    }
    return bytes;
}

std::optional<PlayerPrefsFile::Value> ParseCell(const json& cell) {
    using Value = PlayerPrefsFile::Value;
    // Exactly one member is required, which also makes dereferencing begin() below valid.
    if (!cell.is_object() || cell.size() != 1) return std::nullopt;
    auto [type, v] = *cell.items().begin();
    // Must come before the signed case, since is_number_integer is true for unsigned numbers too:
    // 18446744073709551615 read as int64_t would turn into -1 and pass the range check there.
    if (type == "int" && v.is_number_unsigned()) {
        auto n = v.get<uint64_t>();
        if (n > static_cast<uint64_t>(INT32_MAX)) return std::nullopt;
        return Value(static_cast<int>(n));
    }
    if (type == "int" && v.is_number_integer()) {
        auto n = v.get<int64_t>();
        if (n < INT32_MIN || n > INT32_MAX) return std::nullopt;
        return Value(static_cast<int>(n));
    }
    if (type == "float" && v.is_number()) {
        double d = v.get<double>();
        // Checked as a double before narrowing: 1e39 is finite there but beyond the float range.
        // Whole numbers such as 1 are accepted as floats too.
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return std::nullopt;
        return Value(static_cast<float>(d));
    }
    if (type == "string" && v.is_string()) return Value(v.get<std::string>());
    if (type == "bytes" && v.is_string()) {
        if (auto bytes = TextAsBytes(v.get_ref<const std::string&>())) return Value(std::move(*bytes));
    }
    return std::nullopt;
}

// Each member name must match one that ParseCell accepts, or the value is skipped on the next
// read.
json Cell(const PlayerPrefsFile::Value& value) {
    if (auto* i = std::get_if<int>(&value)) return {{"int", *i}};
    if (auto* f = std::get_if<float>(&value)) return {{"float", *f}};
    const auto& s = std::get<std::string>(value);
    if (IsJsonText(s)) return {{"string", s}};
    return {{"bytes", BytesAsText(s)}};
}
}  // namespace

PlayerPrefsFile::Contents PlayerPrefsFile::Read(std::string_view text) {
    Contents contents;
    // With exceptions off, a syntax error gives a discarded value, which is not an object and so
    // fails the check below.
    json doc = json::parse(text.begin(), text.end(), nullptr, false);
    bool valid = doc.is_object() && doc.contains("format") && doc.at("format") == kFormat &&
                 doc.contains("values") && doc.at("values").is_object();
    if (!valid) return contents;
    contents.valid = true;
    for (auto& [key, cell] : doc.at("values").items()) {
        if (auto value = ParseCell(cell))
            contents.values[key] = std::move(*value);
        else
            contents.skipped.push_back(key);
    }
    // Optional, as Write leaves it out when every key is valid UTF-8.
    if (!doc.contains("byteKeys")) return contents;
    if (!doc.at("byteKeys").is_object()) {
        // The entries already read from "values" are kept and the contents stay valid.
        contents.skipped.push_back("byteKeys");
        return contents;
    }
    for (auto& [key, cell] : doc.at("byteKeys").items()) {
        auto bytes = TextAsBytes(key);
        auto value = ParseCell(cell);
        // Runs after "values", so a key that decodes to one already read there replaces its value.
        if (bytes && value)
            contents.values[*bytes] = std::move(*value);
        else
            contents.skipped.push_back(key);
    }
    return contents;
}

std::string PlayerPrefsFile::Write(const Values& values) {
    json plain = json::object(), bytes = json::object();
    for (const auto& [key, value] : values) {
        // The key alone picks the section; its value is encoded independently by Cell. BytesAsText
        // maps different keys to different texts, so no two entries collide.
        if (IsJsonText(key))
            plain[key] = Cell(value);
        else
            bytes[BytesAsText(key)] = Cell(value);
    }
    json doc = {{"format", kFormat}, {"values", std::move(plain)}};
    if (!bytes.empty()) doc["byteKeys"] = std::move(bytes);
    // Every text was checked above, so the strict handler never fires.
    return doc.dump(2, ' ', false, json::error_handler_t::strict) + "\n";
}

}  // namespace Engine
