// The demo HTTP endpoint: session cookies with random tokens, and the three POST paths.
#include "app/gameserver/logic/HttpSessions.h"

#include <algorithm>
#include <random>

#include "app/gameserver/logic/LogText.h"

namespace App::Game {

// Names are compared exactly, case included, and the first match wins. In `a=1; b="x"`, looking
// for b skips the first pair, trims the space and returns x without its quotes. Pairs without "="
// are passed over.
std::optional<std::string> FindCookie(std::string_view header, std::string_view name) {
    size_t pos = 0;
    while (pos < header.size()) {
        size_t end = header.find(';', pos);
        if (end == std::string_view::npos) end = header.size();
        std::string_view pair = header.substr(pos, end - pos);
        while (!pair.empty() && (pair.front() == ' ' || pair.front() == '\t')) pair.remove_prefix(1);
        while (!pair.empty() && (pair.back() == ' ' || pair.back() == '\t')) pair.remove_suffix(1);
        size_t eq = pair.find('=');
        if (eq != std::string_view::npos && pair.substr(0, eq) == name) {
            std::string_view value = pair.substr(eq + 1);
            // The size test keeps a value that is a single quote mark from counting as both the
            // opening and the closing one.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            return std::string(value);
        }
        // For the last pair this lands one past the end of the header, which ends the loop.
        pos = end + 1;
    }
    return std::nullopt;
}

std::string HttpSessions::NewToken() {
    // 128 bits from the system's random source: a session cannot be guessed from another.
    static thread_local std::random_device device;
    static const char* digits = "0123456789abcdef";
    std::string token;
    for (int i = 0; i < 4; ++i) {
        // Each 32-bit word gives eight digits, lowest four bits first: 0x1234abcd becomes
        // "dcba4321". Four words make a token of 32 characters.
        uint32_t word = device();
        for (int b = 0; b < 8; ++b) token += digits[(word >> (b * 4)) & 0xf];
    }
    return token;
}

HttpSessions::HttpSessions(HttpSessionLimits limits) : _limits(limits) {}

// `_byUse` holds the tokens from least to most recently used, so the first session still within
// its limit ends the scan. This relies on each token being in both `_byUse` and `_sessions`; the
// iterator is used without a check. A session idle for exactly the limit is kept.
void HttpSessions::Expire(Clock::time_point now) {
    while (!_byUse.empty()) {
        auto it = _sessions.find(_byUse.front());
        if (now - it->second.lastUsed <= _limits.idle) return;
        _sessions.erase(it);
        _byUse.pop_front();
    }
}

HttpSessions::Session* HttpSessions::Find(const std::string& cookieHeader, bool create, HttpReply& reply,
                                          Clock::time_point now) {
    if (auto token = FindCookie(cookieHeader, kSessionCookie)) {
        auto it = _sessions.find(*token);
        if (it != _sessions.end()) {
            it->second.lastUsed = now;
            // The time and the list position must change together, or Expire would stop too early.
            // splice moves the node without copying it, so the stored `recency` iterator stays
            // valid.
            _byUse.splice(_byUse.end(), _byUse, it->second.recency);
            return &it->second;
        }
    }
    if (!create) return nullptr;
    // At the cap the least recently used session makes room: the cap holds however many logins come.
    while (!_byUse.empty() && _sessions.size() >= std::max<size_t>(1, _limits.maxSessions)) {
        // The map entry goes first, because its key is read from the list node that pop_front
        // destroys.
        _sessions.erase(_byUse.front());
        _byUse.pop_front();
    }
    // A token the client sent but the server does not know is never adopted; the new session gets
    // a fresh one.
    std::string token = NewToken();
    Session& session = _sessions[token];
    session.id = _nextId++;
    session.lastUsed = now;
    session.recency = _byUse.insert(_byUse.end(), token);
    reply.setCookie = std::string(kSessionCookie) + "=" + token + "; Path=/; HttpOnly; SameSite=Strict";
    return &session;
}

HttpReply HttpSessions::Handle(const std::string& path, const std::string& cookieHeader,
                               const std::string& body, Clock::time_point now) {
    // The lock is held to the end because `session` points into `_sessions`, where another request
    // could otherwise erase it.
    std::lock_guard lock(_lock);
    // Expiring before the lookup keeps a cookie that is past its limit from reviving its session.
    Expire(now);
    HttpReply reply;
    std::string line = "http POST " + Quoted(path) + " " + std::to_string(body.size()) + " bytes";
    Session* session = nullptr;
    if (path == "/login") {
        session = Find("", true, reply, now);  // a login always starts a new session
        session->requests = 1;
        reply.body = "{\"session\":" + std::to_string(session->id) + ",\"requests\":1}";
    } else if (path == "/echo") {
        // With `create` true the result is never null, so it needs no check, unlike in "/session"
        // below.
        session = Find(cookieHeader, true, reply, now);
        ++session->requests;
        reply.contentType = "application/octet-stream";
        reply.body = body;
    } else if (path == "/session") {
        session = Find(cookieHeader, false, reply, now);
        if (!session) {
            reply.status = 401;
            reply.body = "{\"error\":\"no session\"}";
            reply.log = line + " 401 no session";
            return reply;
        }
        ++session->requests;
        reply.body = "{\"session\":" + std::to_string(session->id) +
                     ",\"requests\":" + std::to_string(session->requests) + "}";
    } else {
        reply.status = 404;
        reply.body = "{\"error\":\"unknown path\"}";
        reply.log = line + " 404";
        return reply;
    }
    // Only requests with a session get here, as the 401 and 404 branches have returned. A cookie
    // being set is what marks the session as new.
    reply.log = line + " " + std::to_string(reply.status) + " session #" + std::to_string(session->id) +
                (reply.setCookie.empty() ? "" : " new");
    return reply;
}

size_t HttpSessions::Count() const {
    std::lock_guard lock(_lock);
    return _sessions.size();
}

}  // namespace App::Game
