// How the emulated device's SDKs answer each method (the --sdk file), and the parser of that file.
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace App {

// A native message the emulated SDK sends: an object by name, an operation of it, one string.
struct SdkMessage {
    std::string object = "SDKControl";
    std::string method;
    std::string argument;
};

// One answer to one call: a kind ("success", "cancel", "failure", "none") whose built-in messages the
// device sends, or messages given outright; after `delay` game seconds (nullopt: the default).
struct SdkAnswer {
    std::string kind = "success";
    std::optional<std::vector<SdkMessage>> messages;
    std::optional<double> delay;
};

struct SdkAnswersError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Each method's answers, used in turn; the last one keeps answering once the list is used up. A method
// the file does not name answers "success" after the default delay.
class SdkAnswers {
public:
    static constexpr double kDefaultDelay = 0.1;
    // Every method an emulated device offers, on any platform.
    static const std::vector<std::string>& KnownMethods();

    SdkAnswer Next(const std::string& method);

    // The file is a JSON object: method name -> answer or non-empty list of answers; an answer is a kind
    // string or {"answer": kind, "delay": seconds, "messages": [{"object", "method", "argument"}]}.
    // A pure function of the text: anything else is an SdkAnswersError saying where.
    static SdkAnswers Parse(const std::string& text);
    static SdkAnswers Load(const std::string& path);

private:
    std::map<std::string, std::vector<SdkAnswer>> _answers;
    std::map<std::string, size_t> _used;
};

}  // namespace App
