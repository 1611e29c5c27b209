// Threads with a chosen native stack, and the room left on the calling thread's stack.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/ThreadStack.h"

namespace {

constexpr size_t kMiB = size_t{1} << 20;

// The room seen `depth` frames of 16 KiB further down. The frame's address escapes to an empty asm after
// the call, so no optimiser may fold the recursion into a loop or share one frame between levels.
Engine::StackRoom RoomBelow(int depth) {
    char frame[16 * 1024];
    frame[0] = static_cast<char>(depth);
    asm volatile("" : : "r"(frame) : "memory");
    if (depth == 0) return Engine::CurrentStackRoom();
    Engine::StackRoom room = RoomBelow(depth - 1);
    asm volatile("" : : "r"(frame) : "memory");
    return room;
}

TEST(ThreadStack, WorkRunsOnAThreadWithTheStackAskedFor) {
    Engine::StackRoom room;
    std::string error;
    ASSERT_TRUE(Engine::RunOnStack(
        96 * kMiB, [&] { room = Engine::CurrentStackRoom(); }, error))
        << error;
    EXPECT_GE(room.size, 96 * kMiB);
    EXPECT_LE(room.free, room.size);
    EXPECT_GT(room.free, room.size - kMiB);  // almost all of it is free at the thread's start
}

TEST(ThreadStack, TheRoomShrinksAsFramesGoDeeper) {
    std::string error;
    Engine::StackRoom top, deep;
    ASSERT_TRUE(Engine::RunOnStack(
        8 * kMiB,
        [&] {
            top = Engine::CurrentStackRoom();
            deep = RoomBelow(64);  // 1 MiB of frames
        },
        error))
        << error;
    ASSERT_GT(top.size, 0u);
    EXPECT_EQ(deep.size, top.size);
    EXPECT_GE(top.free - deep.free, 64 * 16 * 1024u);
}

TEST(ThreadStack, AnExceptionOfTheWorkIsRethrownToTheCaller) {
    std::string error;
    EXPECT_THROW(Engine::RunOnStack(
                     kMiB, [] { throw std::runtime_error("from the thread"); }, error),
                 std::runtime_error);
}

TEST(ThreadStack, AStackTheSystemCannotGiveIsAReasonAndTheWorkDoesNotRun) {
    bool ran = false;
    std::string error;
    EXPECT_FALSE(Engine::RunOnStack(
        size_t{1} << 62, [&] { ran = true; }, error));
    EXPECT_FALSE(ran);
    EXPECT_FALSE(error.empty());
}

}  // namespace
