// CS2LuaProtocol: one received body as scripts see it, with the transport it came over.
#pragma once

#include <cstdint>

#include "net/Bytes.h"

class CS2LuaProtocol {
public:
    static constexpr int32_t TCP = 1;   // the body of a TCP frame, without its length header
    static constexpr int32_t HTTP = 2;  // the bytes of an HTTP reply

    CS2LuaProtocol(int32_t id, Net::Bytes data) : Id(id), Data(std::move(data)) {}

    // The transport of origin, not a message identifier: frames carry none outside the body.
    int32_t Id;
    Net::Bytes Data;
};
