// A stand-in analytics client that records each call as one line with its arguments, for the tests of
// what reaches the client ("onStart app channel version true", "onEvent code {[name=value]}" or "none").
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sdk/TapDBClient.h"

namespace TestSupport {

// Turns each client call into one text line and appends it to a public list, so a test can compare
// both the calls and their order with plain strings. Arguments follow the method name, separated
// by single spaces and not escaped. Nothing is sent, and the list grows until the test clears it.
// There is no lock, so calls and reads must not overlap between threads.
class RecordingTapDB : public Sdk::TapDBClient {
public:
    void onStart(const std::string& appId, const std::string& channel, const std::string& gameVersion,
                 bool requestPermission) override {
        calls.push_back("onStart " + appId + " " + channel + " " + gameVersion +
                        (requestPermission ? " true" : " false"));
    }
    void setUser(const std::string& userId, int userType, int userSex, int userAge,
                 const std::string& userName) override {
        // The three numbers stand in the order type, sex, age, for example "setUser u1 0 1 20
        // Ann".
        calls.push_back("setUser " + userId + " " + std::to_string(userType) + " " + std::to_string(userSex) +
                        " " + std::to_string(userAge) + " " + userName);
    }
    void setLevel(int level) override { calls.push_back("setLevel " + std::to_string(level)); }
    void setServer(const std::string& server) override { calls.push_back("setServer " + server); }
    void onResume() override { calls.push_back("onResume"); }
    void onStop() override { calls.push_back("onStop"); }
    void setHost(const std::string& host) override { calls.push_back("setHost " + host); }
    void setCustomEventHost(const std::string& host) override {
        calls.push_back("setCustomEventHost " + host);
    }
    void onEvent(const std::string& eventCode,
                 const std::optional<Sdk::EventProperties>& properties) override {
        std::string line = "onEvent " + eventCode;
        // Absent properties and an empty set stay distinguishable: the first gives "none", the
        // second "{}". Two entries give "{[a=1][b=2]}", in the container's own order.
        if (!properties) {
            line += " none";
        } else {
            line += " {";
            for (const auto& [name, value] : *properties) line += "[" + name + "=" + value + "]";
            line += "}";
        }
        calls.push_back(line);
    }
    void onQuit() override { calls.push_back("onQuit"); }
    std::vector<std::string> calls;
};

}  // namespace TestSupport
