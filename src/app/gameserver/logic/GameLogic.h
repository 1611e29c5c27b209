// App::Game::GameLogic: the demo game server's rules, without sockets: logins, echo, chat, pushes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "net/Bytes.h"

namespace App::Game {

using ConnectionId = uint32_t;

// One Envelope to send to one connection (the caller frames it).
struct Outgoing {
    ConnectionId to;
    Net::Bytes body;
};

class GameLogic {
public:
    // Each returns the one-line log entry of what happened.
    std::string Connected(ConnectionId id, const std::string& address);
    std::string Closed(ConnectionId id);
    // One frame body from a connection: an Envelope. Replies and broadcasts are added to `out`.
    std::string Received(ConnectionId id, const uint8_t* body, size_t size, std::vector<Outgoing>& out);
    // A ServerPush to every logged-in player.
    std::string Push(int64_t serverTimeMs, std::vector<Outgoing>& out);

    size_t Connections() const { return _connections.size(); }
    size_t Online() const;

private:
    struct Player {
        std::string address;
        bool loggedIn = false;
        uint32_t playerId = 0;
        std::string name;
    };

    std::map<ConnectionId, Player> _connections;
    uint32_t _nextPlayerId = 1;
    uint64_t _pushes = 0;
};

}  // namespace App::Game
