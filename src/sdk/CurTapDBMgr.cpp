// The analytics facade: the app-id switch, the event property table, one client call per operation.
#include "sdk/CurTapDBMgr.h"

#include <stdexcept>
#include <vector>

#include "engine/Debug.h"
#include "sdk/TapDBClient.h"
#include "shell/Provider.h"

// Passes analytics calls on to the client that Sdk::TapDB() returns, unless the app id switches
// them off. The switch is read again on each call, so no result of it is kept here. Instance()
// creates the object at its first call and returns the same one afterwards. Only the OnEvent form
// with properties does work of its own: it pairs two "/"-separated lists into a table before
// calling the client.
std::unique_ptr<CurTapDBMgr> CurTapDBMgr::_instance;

namespace {
// Only the exact text "0" switches analytics off; an empty id or "00" still lets calls through.
bool Off() {
    return Provider::TapDBAppId() == "0";
}

// Pieces between "/" separators; empty pieces count.
std::vector<std::string> Split(const std::string& text) {
    // The result has at least one piece: "" gives one empty piece, "a/" gives "a" and "", and
    // "a//b" gives "a", "" and "b".
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        size_t slash = text.find('/', start);
        pieces.push_back(text.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) return pieces;
        start = slash + 1;
    }
}
}  // namespace

CurTapDBMgr& CurTapDBMgr::Instance() {
    if (!_instance) _instance = std::make_unique<CurTapDBMgr>();
    return *_instance;
}

void CurTapDBMgr::OnStart() {
    if (!Off())
        Sdk::TapDB().onStart(Provider::TapDBAppId(), Provider::Channel(), Provider::GameVersion(), true);
}

void CurTapDBMgr::SetUser(const std::string& userId, int userType, int userSex, int userAge,
                          const std::string& userName) {
    if (!Off()) Sdk::TapDB().setUser(userId, userType, userSex, userAge, userName);
}

void CurTapDBMgr::SetLevel(int level) {
    if (!Off()) Sdk::TapDB().setLevel(level);
}

void CurTapDBMgr::SetServer(const std::string& server) {
    if (!Off()) Sdk::TapDB().setServer(server);
}

void CurTapDBMgr::OnResume() {
    if (!Off()) Sdk::TapDB().onResume();
}

void CurTapDBMgr::OnStop() {
    if (!Off()) Sdk::TapDB().onStop();
}

void CurTapDBMgr::SetHost(const std::string& host) {
    if (!Off()) Sdk::TapDB().setHost(host);
}

void CurTapDBMgr::SetCustomEventHost(const std::string& host) {
    if (!Off()) Sdk::TapDB().setCustomEventHost(host);
}

void CurTapDBMgr::OnEvent(const std::string& eventCode) {
    Engine::Debug::Log("22222222");
    // nullopt tells the client that no properties were given, whereas the other form passes a
    // table even when it is empty.
    if (!Off()) Sdk::TapDB().onEvent(eventCode, std::nullopt);
}

void CurTapDBMgr::OnEvent(const std::string& eventCode, const std::optional<std::string>& _str,
                          const std::optional<std::string>& _value) {
    Engine::Debug::Log("11111111");
    // An absent `_str` is logged as an empty line.
    Engine::Debug::Log(_str.value_or(""));
    // Since this check follows the log lines, they are written even when analytics is off, but the
    // lists are then neither split nor checked for duplicates.
    if (Off()) return;
    Sdk::EventProperties properties;
    if (_str) {
        std::vector<std::string> names = Split(*_str);
        std::vector<std::string> values = _value ? Split(*_value) : std::vector<std::string>{};
        // The shorter list sets the number of pairs: "a/b/c" with "1/2" gives a=1 and b=2, and c
        // is left out. An absent _value gives no pairs at all.
        for (size_t i = 0; i < names.size() && i < values.size(); ++i) {
            Engine::Debug::Log("str:" + names[i] + "_vale:" + values[i]);
            // emplace leaves an existing name untouched and reports false, so the throw comes
            // before onEvent and the whole event is not sent. "hp/hp" with "1/2" throws, but with
            // "1" the second name is never reached.
            if (!properties.emplace(names[i], values[i]).second)
                throw std::invalid_argument("An event property name is given twice: \"" + names[i] + "\"");
        }
    }
    Sdk::TapDB().onEvent(eventCode, properties);
}
