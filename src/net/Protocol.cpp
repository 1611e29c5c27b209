// Framing an outgoing body.
#include "net/Protocol.h"

#include <cstring>

#include "net/FrameCutter.h"

namespace PB {

// Allocates the whole frame once: a 3-byte body gives 7 bytes, with the length first and the body
// from index 4. An empty body still gives a 4-byte frame.
Net::Bytes Protocol::SerializeWithLength(int32_t /*id*/, const Net::Bytes& body) {
    Net::Bytes frame(body.size() + Net::FrameCutter::MESSAGE_CONTENT_LENGTH_SIZE);
    Net::FrameCutter::WriteLength(frame.data(), static_cast<int32_t>(body.size()));
    if (!body.empty())
        std::memcpy(frame.data() + Net::FrameCutter::MESSAGE_CONTENT_LENGTH_SIZE, body.data(), body.size());
    return frame;
}

}  // namespace PB
