// The shared SDL2_mixer opening and decoding: a sound file in memory decodes while the mixer is open, and
// one longer than SDL's memory reader takes (an int of bytes) is refused, not read short.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>
#include <string>

#include "engine/render/Mixer.h"
#include "support/WavFile.h"

using namespace Engine::Render;

namespace {

TEST(Mixer, DecodesSoundFilesFromMemoryAndRefusesOnesPastTheReadersSize) {
    ASSERT_TRUE(OpenMixer("dummy")) << SDL_GetError();
    const std::string wav = AudioTest::WavFile(0.5);
    Mix_Chunk* chunk = DecodeChunk(wav);
    ASSERT_NE(chunk, nullptr) << Mix_GetError();
    EXPECT_GT(chunk->alen, 0u);
    Mix_FreeChunk(chunk);
    EXPECT_EQ(DecodeChunk("not a sound file"), nullptr);

    // The same file at the start of 4 GiB and a bit more of address space (only its first page touched):
    // a size cut to an int would read just the file, so it must be refused by its size.
    const size_t size = (size_t{1} << 32) + wav.size();
    void* big =
        mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(big, MAP_FAILED);
    std::memcpy(big, wav.data(), wav.size());
    EXPECT_EQ(DecodeChunk(std::string_view(static_cast<const char*>(big), size)), nullptr);
    EXPECT_STREQ(Mix_GetError(), "larger than the mixer reads");
    munmap(big, size);
    CloseMixer();
}

}  // namespace
