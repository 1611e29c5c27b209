// PB::Protocol: frames an outgoing body for the TCP stream.
#pragma once

#include <cstdint>

#include "net/Bytes.h"

namespace PB {

class Protocol {
public:
    // The 4-byte big-endian body length, then a copy of the body. The id is accepted and written nowhere:
    // a frame carries no identifier outside its body.
    static Net::Bytes SerializeWithLength(int32_t id, const Net::Bytes& body);
};

}  // namespace PB
