// Lending and taking back the blocks of a network's byte region.
#include "net/BufferManager.h"

#include "net/https/HttpAsyncEventArgs.h"
#include "net/sockets/SocketOperation.h"

namespace Net {

// Blocks are lent as offsets into one shared region: NextOffset picks an offset, SetBuffer stores
// it in the operation with the base pointer and block length, and FreeBuffer pushes it back for
// reuse. No lock guards the stack or index, so callers must serialise these calls.
BufferManager::BufferManager(int32_t totalBytes, int32_t bufferSize)
    : _bufferSize(bufferSize), _numBytes(totalBytes) {}

void BufferManager::InitBuffer() {
    _buffer = std::make_unique<uint8_t[]>(static_cast<size_t>(_numBytes));
}

std::optional<int32_t> BufferManager::NextOffset() {
    if (!_buffer) return std::nullopt;  // no region yet: nothing to lend
    if (!_freeIndexPool.empty()) {
        int32_t offset = _freeIndexPool.top();
        _freeIndexPool.pop();
        return offset;
    }
    // A tail shorter than a block is not lent: 10 bytes in blocks of 4 give offsets 0 and 4, then
    // fail with 2 left.
    if (_numBytes - _currentIndex < _bufferSize) return std::nullopt;
    int32_t offset = _currentIndex;
    _currentIndex += _bufferSize;
    return offset;
}

bool BufferManager::SetBuffer(Sockets::SocketOperation& operation) {
    auto offset = NextOffset();
    if (!offset) return false;
    operation.SetBuffer(_buffer.get(), *offset, _bufferSize);
    return true;
}

bool BufferManager::SetBuffer(HttpAsyncEventArgs& args) {
    auto offset = NextOffset();
    if (!offset) return false;
    args.Buffer = _buffer.get();
    args.Offset = *offset;
    args.Count = _bufferSize;
    return true;
}

void BufferManager::FreeBuffer(Sockets::SocketOperation& operation) {
    _freeIndexPool.push(operation.Offset());
    operation.SetBuffer(nullptr, 0, 0);
}

void BufferManager::FreeBuffer(HttpAsyncEventArgs& args) {
    // Pushed before the reset below, which would otherwise return offset 0 instead.
    _freeIndexPool.push(args.Offset);
    args.Buffer = nullptr;
    args.Offset = 0;
    args.Count = 0;
}

}  // namespace Net
