// libFuzzer target: the frame cutter, fed a byte stream in receives of fuzzer-chosen sizes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/FrameCutter.h"
#include "net/sockets/AsyncUserToken.h"

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}

// Cuts `stream` in receives whose sizes come from `sizes`, and checks what the cutter must guarantee.
void Run(const uint8_t* sizes, size_t sizeCount, const uint8_t* stream, size_t length, int32_t maxSize) {
    Net::DynamicBufferManager accumulator(16);
    std::vector<uint8_t> reframed;  // every delivered body framed again: must replay the stream's start
    size_t fed = 0, next = 0;
    while (fed < length) {
        size_t chunk = sizeCount ? 1 + sizes[next++ % sizeCount] * 37u % 4093u : length;
        if (chunk > length - fed) chunk = length - fed;
        bool keep = Net::FrameCutter::Receive(accumulator, stream + fed, static_cast<int32_t>(chunk), maxSize,
                                              [&](const uint8_t* body, int32_t n) {
                                                  Check(n >= 0 && n <= maxSize);
                                                  uint8_t header[4];
                                                  Net::FrameCutter::WriteLength(header, n);
                                                  reframed.insert(reframed.end(), header, header + 4);
                                                  reframed.insert(reframed.end(), body, body + n);
                                              });
        fed += chunk;
        // Delivered frames and held bytes together are exactly what was fed, in order.
        Check(reframed.size() + static_cast<size_t>(accumulator.DataBytes()) == fed);
        Check(reframed.empty() || std::memcmp(reframed.data(), stream, reframed.size()) == 0);
        Check(accumulator.DataBytes() == 0 ||
              std::memcmp(accumulator.Buffer(), stream + reframed.size(), accumulator.DataBytes()) == 0);
        if (!keep) {
            // Refused only on an announced length outside 0..maxSize, judged as soon as its header is held.
            Check(accumulator.DataBytes() >= 4);
            int32_t announced = Net::FrameCutter::ReadLength(accumulator.Buffer());
            Check(announced < 0 || announced > maxSize);
            return;
        }
        // What stays held is never a complete frame (an empty one is complete with its header), so it is
        // at most one incomplete frame: under maxSize + 4 bytes, whatever else arrived with it.
        Check(accumulator.DataBytes() < maxSize + 4);
        if (accumulator.DataBytes() >= 4) {
            int32_t announced = Net::FrameCutter::ReadLength(accumulator.Buffer());
            Check(announced > 0 && announced <= maxSize && accumulator.DataBytes() - 4 < announced);
        }
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // First byte: how many of the following bytes choose receive sizes; the rest is the stream.
    size_t sizeCount = data[0] % 16;
    if (sizeCount > size - 1) sizeCount = size - 1;
    const uint8_t* sizes = data + 1;
    const uint8_t* stream = data + 1 + sizeCount;
    size_t length = size - 1 - sizeCount;
    Run(sizes, sizeCount, stream, length, Net::Sockets::AsyncUserToken::RECEIVE_BUFFER_MAX_SIZE);
    Run(sizes, sizeCount, stream, length, 64);  // a small limit reaches the refusals with small inputs
    return 0;
}
