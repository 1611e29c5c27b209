// Appending to and discarding from the receive accumulator.
#include "net/DynamicBufferManager.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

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
        // Grow to at least twice the capacity, so that a large frame arriving in small receives moves the
        // held bytes a few times in all instead of once per receive.
        constexpr int64_t kLargest = std::numeric_limits<int32_t>::max();
        int64_t needed = int64_t{_dataBytes} + count;
        if (needed > kLargest) throw std::length_error("The accumulator cannot hold more than 2 GiB.");
        int64_t grown = std::min(std::max(needed, 2 * int64_t{_capacity}), kLargest);
        std::unique_ptr<uint8_t[]> storage(new uint8_t[static_cast<size_t>(grown)]);
        if (_dataBytes > 0) std::memcpy(storage.get(), _storage.get(), static_cast<size_t>(_dataBytes));
        std::memcpy(storage.get() + _dataBytes, data, static_cast<size_t>(count));
        _storage = std::move(storage);
        _capacity = static_cast<int32_t>(grown);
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
