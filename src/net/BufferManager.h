// BufferManager: one byte region per network, allocated once and lent in equal blocks to operation objects.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stack>

namespace Net {

class HttpAsyncEventArgs;
namespace Sockets {
class SocketOperation;
}

class BufferManager {
public:
    BufferManager(int32_t totalBytes, int32_t bufferSize);

    int32_t BufferSize() const { return _bufferSize; }

    // Allocates the zeroed region; called once, before the first SetBuffer.
    void InitBuffer();
    // Lends one block (returned blocks first, then untouched ones); false leaves the object without one.
    bool SetBuffer(Sockets::SocketOperation& operation);
    bool SetBuffer(HttpAsyncEventArgs& args);
    // Takes the object's block back and detaches it from the object.
    void FreeBuffer(Sockets::SocketOperation& operation);
    void FreeBuffer(HttpAsyncEventArgs& args);

private:
    std::optional<int32_t> NextOffset();

    int32_t _bufferSize;
    int32_t _numBytes;
    std::unique_ptr<uint8_t[]> _buffer;
    std::stack<int32_t> _freeIndexPool;
    int32_t _currentIndex = 0;
};

}  // namespace Net
