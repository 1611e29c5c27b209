// The analytics client's operations (Sdk::TapDBClient) and the process's client (Sdk::TapDB()).
#pragma once

#include <map>
#include <optional>
#include <string>

namespace Sdk {

// String properties of a custom event, each name once.
using EventProperties = std::map<std::string, std::string>;

// What the analytics facade and the entry component call, named as the client names them. Main thread only.
class TapDBClient {
public:
    virtual ~TapDBClient() = default;

    // Starts the client (a later call only starts a new session with these values); before the first,
    // every other call but the two host settings is ignored.
    virtual void onStart(const std::string& appId, const std::string& channel, const std::string& gameVersion,
                         bool requestPermission) = 0;
    // userType: 0 anonymous, 1 registered; userSex: 0 male, 1 female, 2 unspecified.
    virtual void setUser(const std::string& userId, int userType, int userSex, int userAge,
                         const std::string& userName) = 0;
    virtual void setLevel(int level) = 0;
    virtual void setServer(const std::string& server) = 0;
    virtual void onResume() = 0;
    // The application goes to the background: what is not sent yet is also saved.
    virtual void onStop() = 0;
    // The collection endpoint, and the endpoint for custom events (empty: the collection endpoint).
    virtual void setHost(const std::string& host) = 0;
    virtual void setCustomEventHost(const std::string& host) = 0;
    // A custom event; no properties (nullopt) is not the same as an empty table.
    virtual void onEvent(const std::string& eventCode, const std::optional<EventProperties>& properties) = 0;
    // The application quits: sending stops and what is not sent is saved, to go after the next start.
    virtual void onQuit() = 0;
};

// The process's client: the real one, unless a test put another in its place.
TapDBClient& TapDB();
// Puts `client` in the real one's place (nullptr: back to the real one). For tests.
void SetTapDBForTests(TapDBClient* client);

}  // namespace Sdk
