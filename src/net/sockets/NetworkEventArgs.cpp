// Building connection events.
#include "net/sockets/NetworkEventArgs.h"

#include "net/sockets/AsyncUserToken.h"

namespace Net::Sockets {

// Builds event objects in two forms: connection events that take their socket from a token, and
// outgoing messages that are given a socket directly.
NetworkEventArgs::NetworkEventArgs(NetworkEventType type, std::shared_ptr<AsyncUserToken> userToken,
                                   std::shared_ptr<RawMessage> message)
    : UserToken(std::move(userToken)), Type(type), Message(std::move(message)) {
    // Tests the member because the parameter was moved from; the event's own copy of the pointer
    // survives later changes to the token's Socket.
    if (UserToken) Socket = UserToken->Socket;
}

// UserToken stays null here.
NetworkEventArgs::NetworkEventArgs(SocketPtr socket, std::shared_ptr<RawMessage> message)
    : Socket(std::move(socket)), Type(NetworkEventType::Send), Message(std::move(message)) {}

}  // namespace Net::Sockets
