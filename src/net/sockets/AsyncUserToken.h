// Net::Sockets::AsyncUserToken: the per-connection record travelling with each receive operation.
#pragma once

#include <chrono>
#include <cstdint>

#include "net/DynamicBufferManager.h"
#include "net/sockets/Socket.h"

namespace Net::Sockets {

class AsyncUserToken {
public:
    // Initial capacity of the accumulator (reserved, allocated when the first bytes arrive).
    static constexpr int32_t RECEIVE_BUFFER_SIZE = 5242880;
    // Largest accepted frame body, its 4-byte header not counted. The accumulator holds at most one
    // incomplete frame plus one receive, so it never holds more than this plus a receive and a header.
    static constexpr int32_t RECEIVE_BUFFER_MAX_SIZE = 10485760;

    // Forgets the socket, sets ActiveDateTime to the minimum and empties the accumulator (keeping it).
    void Reset();

    SocketPtr Socket;
    std::chrono::system_clock::time_point ActiveDateTime = std::chrono::system_clock::time_point::min();
    DynamicBufferManager ReceiveBuffer{RECEIVE_BUFFER_SIZE};
};

}  // namespace Net::Sockets
