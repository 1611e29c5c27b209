// libFuzzer target: outside bytes read as the preference file are refused or read, never crash, and what is
// read writes back to a file that reads the same; the bytes as a key and as a string survive a write.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/PlayerPrefsFile.h"

using Engine::PlayerPrefsFile;
using json = nlohmann::json;

namespace {
// Writing `values` and reading the text back gives them unchanged, nothing skipped, and the same text again.
void CheckRoundTrip(const PlayerPrefsFile::Values& values) {
    std::string text = PlayerPrefsFile::Write(values);
    PlayerPrefsFile::Contents again = PlayerPrefsFile::Read(text);
    if (!again.valid || !again.skipped.empty() || again.values != values) __builtin_trap();
    if (PlayerPrefsFile::Write(again.values) != text) __builtin_trap();
}

void CheckText(const std::string& text) {
    PlayerPrefsFile::Contents contents = PlayerPrefsFile::Read(text);
    if (contents.valid) CheckRoundTrip(contents.values);
}

// A document in the file's frame whose cells the input picks, so that every kind of cell, well formed or
// not, is reached without the fuzzer first having to find the JSON around it.
std::string Document(FuzzedDataProvider& in) {
    static const char* const kTypes[] = {"int", "float", "string", "bytes", "other"};
    json doc = {{"format", 1}, {"values", json::object()}};
    while (in.remaining_bytes() > 0) {
        std::string section = in.ConsumeBool() ? "values" : "byteKeys";
        std::string key = in.ConsumeRandomLengthString(16);
        json value;
        switch (in.ConsumeIntegralInRange(0, 5)) {
            case 0:
                value = in.ConsumeIntegral<int64_t>();
                break;
            case 1:
                value = in.ConsumeIntegral<uint64_t>();
                break;
            case 2:
                value = in.ConsumeFloatingPoint<double>();
                break;
            case 3:
                value = in.ConsumeRandomLengthString(32);
                break;
            case 4:
                value = in.ConsumeBool();
                break;
            default:
                value = json::array({in.ConsumeIntegral<int8_t>()});
                break;
        }
        json cell = {{kTypes[in.ConsumeIntegralInRange(0, 4)], std::move(value)}};
        if (in.ConsumeIntegralInRange(0, 7) == 0) cell["extra"] = 1;
        doc[section][key] = std::move(cell);
    }
    // Invalid UTF-8 from the input becomes replacement characters: the file is JSON text.
    return doc.dump(-1, ' ', false, json::error_handler_t::replace);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    CheckText(bytes);
    FuzzedDataProvider provider(data, size);
    CheckText(Document(provider));
    // Any bytes are a key and a string value the store keeps exactly.
    CheckRoundTrip({{bytes, PlayerPrefsFile::Value(bytes)}, {"k", PlayerPrefsFile::Value(bytes)}});
    return 0;
}
