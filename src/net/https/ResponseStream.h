// Net::Https::ResponseStream: the body of one HTTP reply as it is read, in the record's block while it
// fits and in a growable buffer beyond that, up to a limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Net::Https {

class ResponseStream {
public:
    ResponseStream(uint8_t* block, int32_t blockSize, int32_t maxLength)
        : _block(block), _blockSize(blockSize < 0 ? 0 : blockSize), _maxLength(maxLength) {}

    // Appends bytes read from the reply; false (nothing kept) once the body would pass the limit.
    bool Write(const uint8_t* data, size_t size);
    // The body bytes read so far: Length() of them.
    const uint8_t* Data() const { return _spilled ? _overflow.data() : _block; }
    int32_t Length() const { return _length; }

private:
    uint8_t* _block;
    int32_t _blockSize;
    int32_t _maxLength;
    int32_t _length = 0;
    bool _spilled = false;
    // Grows geometrically: a reply of many reads must not copy what it holds on every read.
    std::vector<uint8_t> _overflow;
};

}  // namespace Net::Https
