// Reading a reply body into the block, spilling into a growable buffer when it is longer.
#include "net/https/ResponseStream.h"

#include <cstring>

namespace Net::Https {

bool ResponseStream::Write(const uint8_t* data, size_t size) {
    if (size > static_cast<size_t>(_maxLength - _length)) return false;
    auto count = static_cast<int32_t>(size);
    if (!_spilled && _length + count <= _blockSize) {
        if (count > 0) std::memcpy(_block + _length, data, size);
    } else {
        if (!_spilled) {
            _overflow.assign(_block, _block + _length);
            _spilled = true;
        }
        _overflow.insert(_overflow.end(), data, data + size);
    }
    _length += count;
    return true;
}

}  // namespace Net::Https
