// NetworkEventArgs: one connection event or message, carried between the I/O threads and the main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "net/RawMessage.h"
#include "net/sockets/Socket.h"

namespace Net::Sockets {

class AsyncUserToken;

enum class NetworkEventType : int32_t {
    Unknown = 0,
    Accept = 1,
    Connect = 2,
    ConnectFailed = 3,
    Disconnect = 4,
    Receive = 5,
    Send = 6,  // lives only on a network's outgoing queue
    Close = 7,
};

class NetworkEventArgs {
public:
    // Socket is taken from the token when a token is given.
    NetworkEventArgs(NetworkEventType type, std::shared_ptr<AsyncUserToken> userToken,
                     std::shared_ptr<RawMessage> message);
    // A Send event for the outgoing queue; the socket may be null.
    NetworkEventArgs(SocketPtr socket, std::shared_ptr<RawMessage> message);

    std::shared_ptr<AsyncUserToken> UserToken;
    SocketPtr Socket;
    NetworkEventType Type;
    std::shared_ptr<RawMessage> Message;
};

}  // namespace Net::Sockets
