// DynamicBufferManager: a growable accumulator of received bytes, valid bytes always at its start.
#pragma once

#include <cstdint>
#include <memory>

#include "net/Bytes.h"

namespace Net {

class DynamicBufferManager {
public:
    explicit DynamicBufferManager(int32_t totalBytes);

    // The storage; null until the first bytes arrive (the capacity is reserved, not yet allocated).
    const uint8_t* Buffer() const { return _storage.get(); }
    // The length of Buffer: the capacity asked for until bytes no longer fit, then at least twice the
    // previous capacity (or what is needed, when that is more). Never shrinks.
    int32_t Capacity() const { return _capacity; }
    int32_t DataBytes() const { return _dataBytes; }
    // Free room after the valid bytes.
    int32_t GetReserveBytes() const { return _capacity - _dataBytes; }

    // Appends all of src; a null src fails with "src cannot be null.".
    void Copy(const Bytes* src);
    // Appends count bytes of src from srcOffset; the range must lie inside src.
    void Copy(const Bytes* src, int32_t srcOffset, int32_t count);
    // Appends count bytes read from data (the receive path, where the caller owns the range).
    void Append(const uint8_t* data, int32_t count);
    // Discards count bytes from the front; count >= DataBytes empties it and keeps the storage.
    void Clear(int32_t count);

private:
    std::unique_ptr<uint8_t[]> _storage;
    int32_t _capacity;  // the asked capacity until the first growth
    int32_t _dataBytes = 0;
};

}  // namespace Net
