// Appending to and discarding from the receive accumulator.
#include "net/DynamicBufferManager.h"

#include <cstring>

#include "net/Errors.h"

namespace Net {

DynamicBufferManager::DynamicBufferManager(int32_t totalBytes) : _capacity(totalBytes < 0 ? 0 : totalBytes) {}

void DynamicBufferManager::Copy(const Bytes* src) {
    if (!src) throw ArgumentNullError("src cannot be null.");
    Copy(src, 0, static_cast<int32_t>(src->size()));
}

void DynamicBufferManager::Copy(const Bytes* src, int32_t srcOffset, int32_t count) {
    if (!src) throw ArgumentNullError("src cannot be null.");
    if (srcOffset < 0 || count < 0 ||
        static_cast<size_t>(srcOffset) + static_cast<size_t>(count) > src->size())
        throw ArgumentError("Offset and length were out of bounds for the array.");
    Append(src->data() + srcOffset, count);
}

void DynamicBufferManager::Append(const uint8_t* data, int32_t count) {
    if (count <= 0) return;
    if (GetReserveBytes() >= count) {
        // Storage is allocated on the first bytes and left uninitialised, so an idle 5 MiB accumulator
        // costs address space only; pages become resident as bytes are written into them.
        if (!_storage) _storage.reset(new uint8_t[static_cast<size_t>(_capacity)]);
        std::memcpy(_storage.get() + _dataBytes, data, static_cast<size_t>(count));
    } else {
        // Grow to exactly what is needed: no headroom, no doubling.
        int32_t size = _dataBytes + count;
        std::unique_ptr<uint8_t[]> grown(new uint8_t[static_cast<size_t>(size)]);
        if (_dataBytes > 0) std::memcpy(grown.get(), _storage.get(), static_cast<size_t>(_dataBytes));
        std::memcpy(grown.get() + _dataBytes, data, static_cast<size_t>(count));
        _storage = std::move(grown);
        _capacity = size;
    }
    _dataBytes += count;
}

void DynamicBufferManager::Clear(int32_t count) {
    if (count < _dataBytes) {
        if (count <= 0) return;
        std::memmove(_storage.get(), _storage.get() + count, static_cast<size_t>(_dataBytes - count));
        _dataBytes -= count;
    } else {
        _dataBytes = 0;
    }
}

}  // namespace Net
