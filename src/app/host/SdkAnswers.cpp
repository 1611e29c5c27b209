// The --sdk file: parsing and checking, and the answers handed out in turn.
#include "app/host/SdkAnswers.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/FileRead.h"

namespace App {
namespace {

using nlohmann::json;

// Turns the JSON text into a table of answer lists per method, then deals them out call by call.
// Load reads the file and passes it to Parse, which checks each method name and hands each answer
// to the helpers here; they throw at the first fault, so no half-read table is returned. Next
// keeps a separate count for each method, which makes its result depend on earlier calls to the
// same object.
const char* const kKinds[] = {"success", "cancel", "failure", "none"};

bool IsKind(const std::string& s) {
    return std::find(std::begin(kKinds), std::end(kKinds), s) != std::end(kKinds);
}

// The where argument grows as parsing descends, so a wrong type deep in the file is reported as,
// say, "pay[1].messages[0].argument: a string expected".
std::string String(const json& j, const std::string& where) {
    if (!j.is_string()) throw SdkAnswersError(where + ": a string expected");
    return j.get<std::string>();
}

SdkMessage ParseMessage(const json& j, const std::string& where) {
    if (!j.is_object()) throw SdkAnswersError(where + ": a message is an object");
    SdkMessage m;
    for (const auto& [key, value] : j.items()) {
        if (key == "object")
            m.object = String(value, where + ".object");
        else if (key == "method")
            m.method = String(value, where + ".method");
        else if (key == "argument")
            m.argument = String(value, where + ".argument");
        else
            throw SdkAnswersError(where + ": unknown field \"" + key + "\"");
    }
    // The object starts as "SDKControl", so leaving it out passes and only an explicit empty
    // string fails; the method has no default and must be given.
    if (m.method.empty() || m.object.empty())
        throw SdkAnswersError(where + ": a message names an object and a method");
    return m;
}

SdkAnswer ParseAnswer(const json& j, const std::string& where) {
    SdkAnswer a;
    if (j.is_string()) {
        // The short form sets the kind alone: delay and messages stay nullopt, just as in an
        // object that leaves them out.
        a.kind = j.get<std::string>();
        if (!IsKind(a.kind))
            throw SdkAnswersError(where + ": not success, cancel, failure or none: " + a.kind);
        return a;
    }
    if (!j.is_object()) throw SdkAnswersError(where + ": an answer is a kind or an object");
    for (const auto& [key, value] : j.items()) {
        if (key == "answer") {
            a.kind = String(value, where + ".answer");
            if (!IsKind(a.kind))
                throw SdkAnswersError(where + ": not success, cancel, failure or none: " + a.kind);
        } else if (key == "delay") {
            if (!value.is_number()) throw SdkAnswersError(where + ".delay: a number of seconds expected");
            double d = value.get<double>();
            // NaN compares false with both bounds, so the finiteness test is what rejects it.
            if (!std::isfinite(d) || d < 0 || d > 1e6)
                throw SdkAnswersError(where + ".delay: seconds from 0 to 1000000 expected");
            a.delay = d;
        } else if (key == "messages") {
            if (!value.is_array()) throw SdkAnswersError(where + ".messages: a list expected");
            std::vector<SdkMessage> messages;
            for (size_t i = 0; i < value.size(); ++i)
                messages.push_back(ParseMessage(value[i], where + ".messages[" + std::to_string(i) + "]"));
            // Assigned even when the list is empty, which keeps "messages": [] distinct from an
            // absent field (nullopt).
            a.messages = std::move(messages);
        } else {
            throw SdkAnswersError(where + ": unknown field \"" + key + "\"");
        }
    }
    return a;
}

}  // namespace

const std::vector<std::string>& SdkAnswers::KnownMethods() {
    static const std::vector<std::string> methods = {
        // The Android activity and the media scanner.
        "login", "ToLoginOut7", "pay", "RoleChange", "onBackPressed", "scanFile",
        // The iOS publisher SDK.
        "ToInit", "ToLogin", "ToLogout", "ToPay", "ToCheckIp", "ToSetScreenOrientation",
        // The iOS store plug-in.
        "InitIAPManager", "IsProductAvailable", "RequstProductInfo", "BuyProduct", "TestMsg",
        "TestSendString"};
    return methods;
}

// Picks the answer by the number of earlier calls, held at the last index: a list of two gives
// entries 0, 1, 1 and so on. The subtraction cannot wrap because Parse refuses empty lists.
SdkAnswer SdkAnswers::Next(const std::string& method) {
    auto it = _answers.find(method);
    // Methods absent from the file get a default-built answer and leave no entry in the counts.
    if (it == _answers.end()) return {};
    size_t& used = _used[method];
    const SdkAnswer& a = it->second[std::min(used, it->second.size() - 1)];
    ++used;
    return a;
}

SdkAnswers SdkAnswers::Parse(const std::string& text) {
    // With exceptions turned off, bad syntax yields a discarded value, which lets the next line
    // report it as an SdkAnswersError like the other faults.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) throw SdkAnswersError("not a JSON document");
    if (!doc.is_object()) throw SdkAnswersError("the document is an object of methods");
    SdkAnswers answers;
    const auto& known = KnownMethods();
    for (const auto& [method, value] : doc.items()) {
        // A misspelt method would otherwise be stored and never matched, leaving the real one to
        // answer with the default success.
        if (std::find(known.begin(), known.end(), method) == known.end())
            throw SdkAnswersError("no emulated SDK offers the method \"" + method + "\"");
        std::vector<SdkAnswer> list;
        if (value.is_array()) {
            if (value.empty()) throw SdkAnswersError(method + ": an empty list of answers");
            for (size_t i = 0; i < value.size(); ++i)
                list.push_back(ParseAnswer(value[i], method + "[" + std::to_string(i) + "]"));
        } else {
            // A lone answer becomes a list of one, so Next repeats it on each call.
            list.push_back(ParseAnswer(value, method));
        }
        answers._answers[method] = std::move(list);
    }
    return answers;
}

SdkAnswers SdkAnswers::Load(const std::string& path) {
    std::optional<std::string> text = Engine::ReadWholeFile(path);
    if (!text) throw SdkAnswersError("cannot read SDK answers file " + path);
    try {
        // Parse knows nothing of files, so its errors are caught and thrown again with the path in
        // front.
        return Parse(*text);
    } catch (const SdkAnswersError& e) {
        throw SdkAnswersError(path + ": " + e.what());
    }
}

}  // namespace App
