// Engine asset types: the object of each kind from a bundle, clip lengths, sprites over textures.
#include <gtest/gtest.h>

#include "engine/AssetBundle.h"
#include "engine/AssetBundleWriter.h"
#include "engine/AudioClip.h"
#include "engine/Material.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "resources/Fixtures.h"

using namespace Engine;

TEST(AssetTypes, ABundleGivesTheObjectOfEachKind) {
    AssetBundleWriter w;
    w.AddTexture("bg.png", ResTest::kPng);
    w.AddAudioClip("click.wav", ResTest::Wav(4000));
    w.AddMaterial("glow.material", R"({"shader":"ui"})");
    w.AddText("notes.txt", "hello");
    auto bundle = AssetBundle::LoadFromMemory(w.ToBytes());
    ASSERT_TRUE(bundle);
    auto* tex = dynamic_cast<Texture*>(bundle->LoadAsset("bg.png").get());
    ASSERT_TRUE(tex);
    // The shared PNG is 3 by 2 pixels, so swapped sides would show.
    EXPECT_EQ(tex->width(), 3);
    EXPECT_EQ(tex->height(), 2);
    EXPECT_EQ(tex->name(), "bg.png");
    auto* clip = dynamic_cast<AudioClip*>(bundle->LoadAsset("click.wav").get());
    ASSERT_TRUE(clip);
    // 4000 frames at the default rate of 8000 per second last 0.5 s.
    EXPECT_DOUBLE_EQ(clip->length(), 0.5);
    EXPECT_TRUE(dynamic_cast<Material*>(bundle->LoadAsset("glow.material").get()));
    Asset* text = bundle->LoadAsset("notes.txt").get();
    EXPECT_FALSE(dynamic_cast<Texture*>(text) || dynamic_cast<AudioClip*>(text) ||
                 dynamic_cast<Material*>(text));
}

TEST(AssetTypes, WavLengthReadsPcmFilesOnly) {
    // Lengths are frames divided by rate, so 22050 stereo frames at 44100 Hz last 0.5 s. The cut
    // file keeps 8000 of its 16000 data bytes, or 4000 frames, so the bytes present count and not
    // the size in the header. The chunk of odd size has a pad byte that must be skipped too, and
    // the file without a data chunk ends after its 36 bytes of RIFF and format headers.
    struct Case {
        const char* what;
        std::string file;
        double seconds;  // < 0: no length
    } cases[] = {
        {"mono 8 kHz", ResTest::Wav(8000), 1.0},
        {"stereo 44.1 kHz", ResTest::Wav(22050, 44100, 2), 0.5},
        {"a chunk of odd size before data", ResTest::Wav(800, 8000, 1, true), 0.1},
        {"cut inside the data: what it holds", ResTest::Wav(8000).substr(0, 44 + 8000), 0.5},
        {"not RIFF", std::string("OggS") + std::string(40, '\0'), -1},
        {"too short", "RIFF", -1},
        {"no data chunk", ResTest::Wav(10).substr(0, 36), -1},
    };
    for (const Case& c : cases) {
        auto got = AudioClip::WavLength(c.file);
        // A negative value stands for no result at all, which differs from a length of zero.
        if (c.seconds < 0) {
            EXPECT_FALSE(got) << c.what;
        } else {
            ASSERT_TRUE(got) << c.what;
            EXPECT_DOUBLE_EQ(*got, c.seconds) << c.what;
        }
    }
    std::string compressed = ResTest::Wav(100);
    // The format tag starts at byte 20, after the 12-byte RIFF header and the 8-byte chunk header.
    compressed[20] = 2;  // format tag 2: not PCM
    EXPECT_FALSE(AudioClip::WavLength(compressed));
}

TEST(AssetTypes, AttachedSamplesGiveALengthTheFileDidNot) {
    // The name and bytes are not a WAV file, so the length stays 0 until samples are attached.
    AudioClip clip("music.ogg", "OggS-not-decoded-here");
    EXPECT_EQ(clip.length(), 0.0);
    EXPECT_EQ(clip.pcm(), nullptr);
    // Samples are counted over both channels: 3000 / 2 channels / 1000 per second gives 1.5 s.
    clip.SetPcm(PcmAudio{1000, 2, std::vector<int16_t>(3000)});
    EXPECT_DOUBLE_EQ(clip.length(), 1.5);
    ASSERT_TRUE(clip.pcm());
    EXPECT_EQ(clip.pcm()->samples.size(), 3000u);
}

TEST(AssetTypes, ReleaseListenersHearOnceBeforeTheClipIsFreed) {
    int heard = 0, removed = 0;
    std::string nameHeard;
    {
        // The clip is freed at the end of this block, which is what triggers the listeners. The
        // clip's name can still be read at that point.
        auto clip = std::make_unique<AudioClip>("a.wav", ResTest::Wav(8));
        clip->AddReleaseListener([&](AudioClip& c) {
            ++heard;
            nameHeard = c.name();
        });
        // The returned id is what takes this listener off again, so its counter must stay at 0.
        int id = clip->AddReleaseListener([&](AudioClip&) { ++removed; });
        clip->RemoveReleaseListener(id);
    }
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(nameHeard, "a.wav");
}

TEST(AssetTypes, ASpriteIsNamedAsItsTextureAndReadsItsRelease) {
    auto tex = std::make_unique<Texture>("icon.png", ResTest::kPng, 3, 2);
    Sprite sprite(*tex);
    EXPECT_EQ(sprite.name(), "icon.png");
    EXPECT_EQ(sprite.width(), 3);
    EXPECT_EQ(sprite.texture(), tex.get());
    // The sprite does not keep its texture alive. Once the texture is freed, the sprite gives null
    // and not a dangling pointer.
    tex.reset();
    EXPECT_EQ(sprite.texture(), nullptr);
}

TEST(AssetTypes, ARenderTextureIsATextureOfItsSize) {
    RenderTexture rt(64, 32);
    Texture& t = rt;
    EXPECT_EQ(t.width(), 64);
    EXPECT_EQ(t.height(), 32);
    // Read through the base class, a render texture reports the ordinary texture kind, so code
    // that switches on the kind treats both alike.
    EXPECT_EQ(t.kind(), AssetKind::Texture);
}
