// libFuzzer target: the demo game server's handling of frame bodies from several connections.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/gameserver/logic/GameLogic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A script of operations: [op, connection, length, body...]: connect, close, a body, or a push.
    App::Game::GameLogic logic;
    std::vector<App::Game::Outgoing> out;
    size_t pos = 0;
    while (pos + 3 <= size) {
        uint8_t op = data[pos] % 4;
        App::Game::ConnectionId id = data[pos + 1] % 8;
        size_t length = data[pos + 2];
        pos += 3;
        if (length > size - pos) length = size - pos;
        switch (op) {
            case 0:
                logic.Connected(id, "127.0.0.1:1");
                break;
            case 1:
                logic.Closed(id);
                break;
            case 2:
                logic.Received(id, data + pos, length, out);
                pos += length;
                break;
            default:
                logic.Push(0, out);
                break;
        }
        for (const auto& message : out)
            if (message.to >= 8) std::abort();  // replies only ever go to known connections
        out.clear();
    }
    if (logic.Online() > logic.Connections()) std::abort();
    return 0;
}
