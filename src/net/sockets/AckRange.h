// Net::Sockets::AckRange: a run of consecutive 16-bit sequence numbers.
#pragma once

#include <cstdint>

namespace Net::Sockets {

class AckRange {
public:
    explicit AckRange(uint16_t start) : Start(start), Count(1) {}
    AckRange(uint16_t start, uint16_t count) : Start(start), Count(count) {}

    // True, counting it in, when number follows the run; Start + Count is computed without wrapping.
    bool IsExtended(uint16_t number) {
        if (static_cast<int32_t>(number) != static_cast<int32_t>(Start) + static_cast<int32_t>(Count))
            return false;
        ++Count;
        return true;
    }

    uint16_t Start;
    uint16_t Count;
};

}  // namespace Net::Sockets
