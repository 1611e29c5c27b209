// RawMessage: one message body.
#pragma once

#include <cstdint>

#include "net/Bytes.h"

namespace Net {

class RawMessage {
public:
    // Copies count bytes of data from offset into a new array of exactly that length.
    RawMessage(const uint8_t* data, int32_t offset, int32_t count);
    // Adopts the caller's array without copying.
    explicit RawMessage(Bytes&& data) : Data(std::move(data)) {}

    Bytes Data;
};

}  // namespace Net
