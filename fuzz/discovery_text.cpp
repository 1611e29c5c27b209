// libFuzzer target: outside bytes as the server-discovery text; a parsed discovery is made of the text's own
// fields, a text naming "error" never parses, a well-formed one always does, and a result writes back to
// a text that parses the same.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/entry/Main.h"

namespace {
void Check(bool ok) {
    if (!ok) __builtin_trap();
}

std::vector<std::string> Fields(const std::string& text) {
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c == ';')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

// An optionally signed run of at most `maxDigits` decimal digits.
bool IsSmallInteger(const std::string& s, size_t maxDigits) {
    size_t sign = !s.empty() && (s[0] == '+' || s[0] == '-') ? 1 : 0;
    size_t digits = s.size() - sign;
    return digits > 0 && digits <= maxDigits &&
           std::all_of(s.begin() + sign, s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool NamesError(const std::string& text) {
    std::string lower = text;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("error") != std::string::npos;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    auto discovery = Main::ParseDiscovery(text);
    std::vector<std::string> fields = Fields(text);
    if (NamesError(text)) {
        Check(!discovery);
        return 0;
    }
    // Nine digits always fit an int: such a document has to be understood.
    if (fields.size() >= 2 && IsSmallInteger(fields[0], 9)) Check(discovery.has_value());
    if (!discovery) return 0;

    Check(fields.size() >= 2);
    Check(IsSmallInteger(fields[0], fields[0].size()));  // the type field is never empty or other text
    Check(std::strtoll(fields[0].c_str(), nullptr, 10) == discovery->serverType);
    Check(discovery->serverIP == fields[1]);
    Check(discovery->isOpenHotFix == (fields.size() > 2 && fields[2] == "1"));

    std::string again = std::to_string(discovery->serverType) + ";" + discovery->serverIP + ";" +
                        (discovery->isOpenHotFix ? "1" : "0");
    auto reparsed = Main::ParseDiscovery(again);
    Check(reparsed.has_value());
    Check(reparsed->serverType == discovery->serverType && reparsed->serverIP == discovery->serverIP &&
          reparsed->isOpenHotFix == discovery->isOpenHotFix);
    return 0;
}
