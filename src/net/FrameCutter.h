// The frame cutter: frames on the TCP stream are a 4-byte big-endian signed body length, then the body.
#pragma once

#include <cstdint>
#include <functional>

#include "net/DynamicBufferManager.h"

namespace Net {

class FrameCutter {
public:
    static constexpr int32_t MESSAGE_CONTENT_LENGTH_SIZE = 4;

    using Deliver = std::function<void(const uint8_t* body, int32_t length)>;

    // Appends count received bytes to the accumulator, hands every complete body to deliver in stream order
    // (an empty body as soon as its 4-byte header is held) and drops it from the accumulator. Returns false
    // when the stream must be closed: an announced body length below 0 or above maxSize. What stays held
    // is never a complete frame, so the accumulator holds at most one incomplete frame (under
    // maxSize + 4 bytes) plus one receive.
    static bool Receive(DynamicBufferManager& accumulator, const uint8_t* data, int32_t count,
                        int32_t maxSize, const Deliver& deliver);

    // Cuts what the accumulator already holds (Receive without appending).
    static bool Cut(DynamicBufferManager& accumulator, int32_t maxSize, const Deliver& deliver);

    static int32_t ReadLength(const uint8_t* header);
    static void WriteLength(uint8_t* header, int32_t length);
};

}  // namespace Net
