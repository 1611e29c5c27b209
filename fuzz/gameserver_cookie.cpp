// libFuzzer target: the demo HTTP endpoint's Cookie header parsing and request handling.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/gameserver/logic/HttpSessions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t split = input.find('\n');
    std::string header = input.substr(0, split);
    std::string path = split == std::string::npos ? "/echo" : input.substr(split + 1);
    if (auto value = App::Game::FindCookie(header, App::Game::kSessionCookie))
        if (value->size() > header.size()) std::abort();
    App::Game::HttpSessions sessions;
    auto login = sessions.Handle("/login", "", "");
    auto reply = sessions.Handle(path, header, input);
    // A log line never breaks, whatever the path.
    if (reply.log.find('\n') != std::string::npos || login.log.find('\n') != std::string::npos) std::abort();
    if (path == "/echo" && reply.body != input) std::abort();
    return 0;
}
