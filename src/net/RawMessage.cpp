// Building a message body from a slice.
#include "net/RawMessage.h"

namespace Net {

RawMessage::RawMessage(const uint8_t* data, int32_t offset, int32_t count)
    : Data(data + offset, data + offset + count) {}

}  // namespace Net
