// The preference file's format: reading its text into values and writing values back as text.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Engine {

// A JSON document, readable in any text editor:
//   {"format": 1,
//    "values": {"level": {"int": 3}, "volume": {"float": 0.5}, "name": {"string": "玩家"},
//               "token": {"bytes": "raw\u0000ÿ"}},
//    "byteKeys": {"ÿkey": {"int": 1}}}
// JSON text is UTF-8, so a string value that is not valid UTF-8 is marked "bytes" and stored one byte per
// character (byte b as the character U+00bb), which keeps its ASCII readable and every byte exact. A key
// that is not valid UTF-8 is stored the same way under "byteKeys". Files without "bytes" and "byteKeys"
// (all older files) read as before.
class PlayerPrefsFile {
public:
    using Value = std::variant<int, float, std::string>;
    using Values = std::map<std::string, Value>;

    struct Contents {
        bool valid = false;                // false: the text is not a preference file at all
        Values values;                     // every readable value
        std::vector<std::string> skipped;  // keys whose value could not be read ("byteKeys": that part)
    };

    // Never throws, whatever the bytes.
    static Contents Read(std::string_view text);
    // The file text for `values`; Read gives back exactly these values.
    static std::string Write(const Values& values);
};

}  // namespace Engine
