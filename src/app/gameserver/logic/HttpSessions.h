// App::Game::HttpSessions: the demo server's HTTP endpoint, without sockets: POSTs and session cookies.
#pragma once

#include <chrono>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace App::Game {

inline constexpr const char* kSessionCookie = "vantra_session";

// The value of cookie `name` in a Cookie request header ("a=1; b=2"), if it is there.
std::optional<std::string> FindCookie(std::string_view header, std::string_view name);

struct HttpReply {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::string setCookie;  // a Set-Cookie header value, or empty
    std::string log;        // one line
};

// How many sessions live at once and how long an unused one lives.
struct HttpSessionLimits {
    size_t maxSessions = 10000;          // a new session beyond this ends the least recently used one
    std::chrono::seconds idle{30 * 60};  // a session unused for longer ends
};

// Paths (all POST): /login starts a new session; /echo answers the body unchanged; /session reports the
// caller's session. Every reply but /session's refusal carries a valid session cookie.
class HttpSessions {
public:
    using Clock = std::chrono::steady_clock;

    explicit HttpSessions(HttpSessionLimits limits = {});
    HttpReply Handle(const std::string& path, const std::string& cookieHeader, const std::string& body,
                     Clock::time_point now = Clock::now());
    size_t Count() const;

private:
    struct Session {
        uint32_t id;
        uint64_t requests = 0;
        Clock::time_point lastUsed;
        std::list<std::string>::iterator recency;  // its place in _byUse
    };
    // Finds the caller's session, or starts one when `create`; sets reply.setCookie for a new one.
    Session* Find(const std::string& cookieHeader, bool create, HttpReply& reply, Clock::time_point now);
    // Ends the sessions unused for longer than the limit.
    void Expire(Clock::time_point now);
    static std::string NewToken();

    const HttpSessionLimits _limits;
    mutable std::mutex _lock;
    std::map<std::string, Session> _sessions;
    std::list<std::string> _byUse;  // tokens, least recently used first
    uint32_t _nextId = 1;
};

}  // namespace App::Game
