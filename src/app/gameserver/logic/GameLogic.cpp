// The demo game's rules: what the server answers to each message.
#include "app/gameserver/logic/GameLogic.h"

#include "app/gameserver/logic/LogText.h"
#include "game.pb.h"

namespace App::Game {

namespace demo = vantra::demo;

namespace {
// The limit counts bytes, not characters: eleven three-byte UTF-8 characters make 33 bytes and are
// refused.
constexpr size_t kMaxNameBytes = 32;

// The message is serialized twice over: first into the envelope's body field, then the envelope
// into a buffer of exactly ByteSizeLong() bytes. Answers carry the sequence of their request; chat
// broadcasts and pushes, which answer nobody, carry 0.
Net::Bytes Envelope(demo::MessageId id, const google::protobuf::MessageLite& body, uint32_t sequence) {
    demo::Envelope envelope;
    envelope.set_id(id);
    envelope.set_sequence(sequence);
    envelope.set_body(body.SerializeAsString());
    Net::Bytes bytes(envelope.ByteSizeLong());
    envelope.SerializeToArray(bytes.data(), static_cast<int>(bytes.size()));
    return bytes;
}

// `request` names the message being refused, or MESSAGE_NONE when the envelope could not be read.
Net::Bytes Error(demo::MessageId request, const std::string& message, uint32_t sequence) {
    demo::ErrorReply error;
    error.set_request(request);
    error.set_message(message);
    return Envelope(demo::ERROR_REPLY, error, sequence);
}

// Clients can send numbers the enum does not know; those are logged as, for example, "id 77"
// instead of a name.
std::string IdName(int id) {
    return demo::MessageId_IsValid(id) ? demo::MessageId_Name(static_cast<demo::MessageId>(id))
                                       : "id " + std::to_string(id);
}

bool ValidName(const std::string& name) {
    if (name.empty() || name.size() > kMaxNameBytes) return false;
    // The unsigned type matters: where char is signed, the bytes of UTF-8 letters from 0x80 up
    // would be negative, pass the test for less than 0x20 and get the name refused.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}
}  // namespace

// The new player starts logged out, with no player id until a login succeeds.
std::string GameLogic::Connected(ConnectionId id, const std::string& address) {
    Player player;
    player.address = address;
    _connections[id] = player;
    return "connect #" + std::to_string(id) + " " + address;
}

std::string GameLogic::Closed(ConnectionId id) {
    auto it = _connections.find(id);
    if (it == _connections.end()) return "close #" + std::to_string(id);
    std::string line = "close #" + std::to_string(id);
    // The player id has to be read before the entry is erased.
    if (it->second.loggedIn) line += " player " + std::to_string(it->second.playerId);
    _connections.erase(it);
    return line;
}

size_t GameLogic::Online() const {
    size_t n = 0;
    for (const auto& [id, player] : _connections) n += player.loggedIn ? 1 : 0;
    return n;
}

std::string GameLogic::Received(ConnectionId id, const uint8_t* body, size_t size,
                                std::vector<Outgoing>& out) {
    std::string line = "recv #" + std::to_string(id) + " ";
    auto player = _connections.find(id);
    if (player == _connections.end()) return line + "from an unknown connection, ignored";
    demo::Envelope envelope;
    if (!envelope.ParseFromArray(body, static_cast<int>(size))) {
        // The sequence is unknown when the envelope does not parse, so the error carries 0. The
        // connection stays open.
        out.push_back({id, Error(demo::MESSAGE_NONE, "not an Envelope", 0)});
        return line + "invalid message of " + std::to_string(size) + " bytes";
    }
    // The size logged is that of the whole envelope, not of the message inside it.
    line += IdName(envelope.id()) + " " + std::to_string(size) + " bytes";
    const uint32_t sequence = envelope.sequence();
    switch (envelope.id()) {
        case demo::LOGIN_REQUEST: {
            demo::LoginRequest request;
            demo::LoginReply reply;
            // An unreadable request and a bad name get the same LoginReply with ok false, not an
            // ErrorReply. A player already logged in on this connection stays so, with the old
            // name.
            if (!request.ParseFromString(envelope.body()) || !ValidName(request.username())) {
                reply.set_ok(false);
                reply.set_message("a user name of 1 to 32 printable bytes is required");
                out.push_back({id, Envelope(demo::LOGIN_REPLY, reply, sequence)});
                return line + " refused";
            }
            // The demo accepts any password and never records it.
            Player& p = player->second;
            // A repeated login on one connection changes the name but keeps the player id. Ids are
            // used up only by a connection's first successful login, so refused attempts leave no
            // gaps.
            if (!p.loggedIn) p.playerId = _nextPlayerId++;
            p.loggedIn = true;
            p.name = request.username();
            reply.set_ok(true);
            reply.set_player_id(p.playerId);
            reply.set_message("welcome " + p.name);
            out.push_back({id, Envelope(demo::LOGIN_REPLY, reply, sequence)});
            return line + " user=" + Quoted(p.name) + " player " + std::to_string(p.playerId);
        }
        case demo::ECHO:
            // The received bytes are copied instead of serialized again, so the sequence comes
            // back too. No login is needed.
            out.push_back({id, Net::Bytes(body, body + size)});  // the envelope goes back unchanged
            return line;
        case demo::CHAT_SEND: {
            demo::ChatSend chat;
            // Login is checked before the body is parsed, so a client that is not logged in gets
            // this answer even for a malformed chat.
            if (!player->second.loggedIn) {
                out.push_back({id, Error(demo::CHAT_SEND, "log in first", sequence)});
                return line + " refused: not logged in";
            }
            if (!chat.ParseFromString(envelope.body())) {
                out.push_back({id, Error(demo::CHAT_SEND, "not a ChatSend", sequence)});
                return line + " refused: not a ChatSend";
            }
            demo::ChatMessage message;
            message.set_from_player(player->second.playerId);
            message.set_from_name(player->second.name);
            message.set_text(chat.text());
            // The envelope is built once and copied per recipient. The sender is among them, and
            // that copy is the only answer to a successful chat.
            Net::Bytes broadcast = Envelope(demo::CHAT_MESSAGE, message, 0);
            size_t listeners = 0;
            for (const auto& [to, other] : _connections) {
                if (!other.loggedIn) continue;
                out.push_back({to, broadcast});
                ++listeners;
            }
            return line + " text=" + Quoted(chat.text()) + " to " + std::to_string(listeners) + " players";
        }
        default:
            // Known ids that the server only sends, such as CHAT_MESSAGE, end here as well as
            // unknown ones.
            out.push_back({id, Error(envelope.id(), "the server does not take this message", sequence)});
            return line + " refused: not served";
    }
}

std::string GameLogic::Push(int64_t serverTimeMs, std::vector<Outgoing>& out) {
    demo::ServerPush push;
    // The count rises even when nobody is logged in, so a player's first push need not be number
    // 1.
    push.set_count(++_pushes);
    push.set_server_time_ms(serverTimeMs);
    // Online() uses the same test as the loop below, so the number sent and logged equals the
    // messages queued.
    push.set_online(static_cast<uint32_t>(Online()));
    Net::Bytes body = Envelope(demo::SERVER_PUSH, push, 0);
    for (const auto& [to, player] : _connections)
        if (player.loggedIn) out.push_back({to, body});
    return "push " + std::to_string(_pushes) + " to " + std::to_string(push.online()) + " players";
}

}  // namespace App::Game
