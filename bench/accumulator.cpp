// Cost of the largest frame fed through the receive accumulator and frame cutter in 8 KiB receives, against
// one memcpy of the frame's size, as a ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "net/DynamicBufferManager.h"
#include "net/FrameCutter.h"
#include "net/sockets/AsyncUserToken.h"

namespace {

using Net::Sockets::AsyncUserToken;

constexpr int32_t kMax = AsyncUserToken::RECEIVE_BUFFER_MAX_SIZE;
// The largest frame the cutter delivers: a body of exactly the limit and its header.
constexpr int32_t kFrameBytes = kMax + Net::FrameCutter::MESSAGE_CONTENT_LENGTH_SIZE;
constexpr int32_t kPiece = 8192;  // the receive block of the game client

const uint8_t* Frame() {
    static const std::unique_ptr<uint8_t[]> frame = [] {
        std::unique_ptr<uint8_t[]> f(new uint8_t[kFrameBytes]);
        Net::FrameCutter::WriteLength(f.get(), kFrameBytes - Net::FrameCutter::MESSAGE_CONTENT_LENGTH_SIZE);
        for (int32_t i = Net::FrameCutter::MESSAGE_CONTENT_LENGTH_SIZE; i < kFrameBytes; ++i)
            f[i] = static_cast<uint8_t>(i * 31);
        return f;
    }();
    return frame.get();
}

// One connection's accumulator as it starts (its initial capacity reserved), taking the frame receive by
// receive until the cutter delivers it.
void ThroughAccumulator(Net::DynamicBufferManager& accumulator) {
    const uint8_t* frame = Frame();
    int32_t delivered = -1;
    for (int32_t offset = 0; offset < kFrameBytes; offset += kPiece) {
        int32_t count = std::min(kPiece, kFrameBytes - offset);
        bool keep = Net::FrameCutter::Receive(accumulator, frame + offset, count, kMax,
                                              [&](const uint8_t* body, int32_t length) {
                                                  benchmark::DoNotOptimize(body[length - 1]);
                                                  delivered = length;
                                              });
        if (!keep) std::abort();
    }
    if (delivered != kFrameBytes - Net::FrameCutter::MESSAGE_CONTENT_LENGTH_SIZE) std::abort();
}

void FreshAccumulator() {
    Net::DynamicBufferManager accumulator(AsyncUserToken::RECEIVE_BUFFER_SIZE);
    ThroughAccumulator(accumulator);
}

// The baseline: the frame's bytes copied once into new storage of their size.
void OneMemcpy() {
    std::unique_ptr<uint8_t[]> copy(new uint8_t[kFrameBytes]);
    std::memcpy(copy.get(), Frame(), kFrameBytes);
    benchmark::DoNotOptimize(copy.get());
    benchmark::ClobberMemory();
}

void Memcpy(benchmark::State& st) {
    for (auto _ : st) OneMemcpy();
    st.SetBytesProcessed(st.iterations() * kFrameBytes);
}
BENCHMARK(Memcpy)->Unit(benchmark::kMillisecond);

void AccumulatorFromFresh(benchmark::State& st) {
    for (auto _ : st) FreshAccumulator();
    st.SetBytesProcessed(st.iterations() * kFrameBytes);
}
BENCHMARK(AccumulatorFromFresh)->Unit(benchmark::kMillisecond);

void AccumulatorPooled(benchmark::State& st) {
    Net::DynamicBufferManager accumulator(AsyncUserToken::RECEIVE_BUFFER_SIZE);
    ThroughAccumulator(accumulator);  // grown once, as a pooled accumulator keeps its capacity
    for (auto _ : st) ThroughAccumulator(accumulator);
    st.SetBytesProcessed(st.iterations() * kFrameBytes);
}
BENCHMARK(AccumulatorPooled)->Unit(benchmark::kMillisecond);

template <class F>
double Milliseconds(F&& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The machine may be shared: time the runs in alternating rounds and compare their best rounds, so a load
// that comes and goes does not fall on one side only.
void PrintBestRoundRatios() {
    Net::DynamicBufferManager pooled(AsyncUserToken::RECEIVE_BUFFER_SIZE);
    ThroughAccumulator(pooled);
    double bestCopy = 1e9, bestFresh = 1e9, bestPooled = 1e9;
    for (int round = 0; round < 20; ++round) {
        bestCopy = std::min(bestCopy, Milliseconds(OneMemcpy));
        bestFresh = std::min(bestFresh, Milliseconds(FreshAccumulator));
        bestPooled = std::min(bestPooled, Milliseconds([&] { ThroughAccumulator(pooled); }));
    }
    std::printf(
        "best round, %d-byte frame in %d-byte receives: memcpy %.2f ms, fresh accumulator %.2f ms, "
        "pooled accumulator %.2f ms\n",
        kFrameBytes, kPiece, bestCopy, bestFresh, bestPooled);
    std::printf("fresh accumulator / one memcpy: %.2f (goal <= 3)\n", bestFresh / bestCopy);
    std::printf("pooled accumulator / one memcpy: %.2f (goal <= 3)\n", bestPooled / bestCopy);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    PrintBestRoundRatios();
    return 0;
}
