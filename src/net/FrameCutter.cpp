// Cutting length-prefixed frames out of a connection's accumulator.
#include "net/FrameCutter.h"

namespace Net {

int32_t FrameCutter::ReadLength(const uint8_t* header) {
    uint32_t n = (uint32_t{header[0]} << 24) | (uint32_t{header[1]} << 16) | (uint32_t{header[2]} << 8) |
                 uint32_t{header[3]};
    return static_cast<int32_t>(n);
}

void FrameCutter::WriteLength(uint8_t* header, int32_t length) {
    auto n = static_cast<uint32_t>(length);
    header[0] = static_cast<uint8_t>(n >> 24);
    header[1] = static_cast<uint8_t>(n >> 16);
    header[2] = static_cast<uint8_t>(n >> 8);
    header[3] = static_cast<uint8_t>(n);
}

bool FrameCutter::Receive(DynamicBufferManager& accumulator, const uint8_t* data, int32_t count,
                          int32_t maxSize, const Deliver& deliver) {
    accumulator.Append(data, count);
    return Cut(accumulator, maxSize, deliver);
}

bool FrameCutter::Cut(DynamicBufferManager& accumulator, int32_t maxSize, const Deliver& deliver) {
    // Frames are cut at a moving offset and the consumed bytes dropped once at the end, so a receive
    // carrying many small frames moves the remainder once instead of once per frame.
    const uint8_t* base = accumulator.Buffer();
    const int32_t held = accumulator.DataBytes();
    int32_t pos = 0;
    bool keep = true;
    // A held header is enough to judge: an empty body is complete with it, and a refused length is refused
    // at once. Only the announced length is limited, so bytes of the next frame that arrived with this one
    // never count against it.
    while (held - pos >= MESSAGE_CONTENT_LENGTH_SIZE) {
        int32_t length = ReadLength(base + pos);
        if (length < 0 || length > maxSize) {
            keep = false;
            break;
        }
        if (held - pos - MESSAGE_CONTENT_LENGTH_SIZE < length) break;  // incomplete: wait for more bytes
        deliver(base + pos + MESSAGE_CONTENT_LENGTH_SIZE, length);
        pos += MESSAGE_CONTENT_LENGTH_SIZE + length;
    }
    accumulator.Clear(pos);
    return keep;
}

}  // namespace Net
