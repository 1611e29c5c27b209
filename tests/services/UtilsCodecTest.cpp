// The toolkit's stream codec and byte swaps: exact bytes of each writer, readers on short streams, the mends.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>

#include "HexBytes.h"
#include "services/Utils.h"

using Services::Utils;
using ToolkitTest::FromHex;
using ToolkitTest::ToHex;

namespace {

// Pins the stream format from both sides, as hex text. Written gives one writer a fresh string
// stream and returns its bytes as hex; Input goes the other way and makes a readable stream from
// hex. The round-trip test shares one stream instead, so its reads must follow its writes in the
// same order. NoSeekBuffer lets the string reader run on a source whose length can't be asked for.
// The remaining tests cover failures: short input, bad string lengths, null streams and a stream
// that refuses writes.
std::string Written(const std::function<void(std::ostream*)>& write) {
    std::ostringstream out;
    write(&out);
    return ToHex(out.str());
}

// The iterator pair keeps zero bytes, which a C string would cut off at the first one. Readers
// take a pointer, so callers hold the result in a local.
std::istringstream Input(std::string_view hex) {
    Services::Bytes bytes = FromHex(hex);
    return std::istringstream(std::string(bytes.begin(), bytes.end()));
}

// A stream that delivers its bytes but cannot seek, as a socket or a pipe would.
class NoSeekBuffer : public std::streambuf {
public:
    // The get area points into the member, not the parameter, so the buffer has to stay where it
    // was built while a stream reads from it.
    explicit NoSeekBuffer(std::string bytes) : _bytes(std::move(bytes)) {
        // The whole text is available at once. After it the inherited underflow reports end of
        // file, and the inherited seek functions report failure, which is what makes the stream
        // unseekable.
        setg(_bytes.data(), _bytes.data(), _bytes.data() + _bytes.size());
    }

private:
    std::string _bytes;
};

}  // namespace

TEST(UtilsByteSwap, ReversesTheWholeValue) {
    // 300 is 0x0000012C; its bytes 00 00 01 2C reversed are 2C 01 00 00.
    EXPECT_EQ(Utils::ByteSwap(uint32_t{300}), 0x2C010000u);
    EXPECT_EQ(Utils::ByteSwap(uint16_t{0x1234}), 0x3412u);
    EXPECT_EQ(Utils::ByteSwap(uint64_t{0x0102030405060708}), 0x0807060504030201u);
    // Two swaps must cancel out, whatever the value.
    EXPECT_EQ(Utils::ByteSwap(Utils::ByteSwap(uint32_t{0xDEADBEEF})), 0xDEADBEEFu);
}

TEST(UtilsCodec, WritersProduceTheseLittleEndianBytes) {
    struct Case {
        const char* name;
        // A std::function gives all the lambdas one type, so they can sit in one array although
        // each takes an auto parameter.
        std::function<void(std::ostream*)> write;
        const char* hex;
    };
    // NaN compares false with everything, so the "larger than zero" writer must take its zero path
    // and emit the single flag byte 00.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"true", [](auto* s) { Utils::WriteBoolean(s, true); }, "01"},
        {"false", [](auto* s) { Utils::WriteBoolean(s, false); }, "00"},
        {"char", [](auto* s) { Utils::WriteChar(s, u'\u4E2D'); }, "2d4e"},
        {"ushort", [](auto* s) { Utils::WriteUShort(s, 0x1234); }, "3412"},
        {"short", [](auto* s) { Utils::WriteShort(s, -2); }, "feff"},
        {"uint", [](auto* s) { Utils::WriteUInt(s, 0x01020304u); }, "04030201"},
        {"int", [](auto* s) { Utils::WriteInt(s, std::numeric_limits<int32_t>::min()); }, "00000080"},
        {"ulong", [](auto* s) { Utils::WriteULong(s, 0x0102030405060708u); }, "0807060504030201"},
        {"long", [](auto* s) { Utils::WriteLong(s, -1); }, "ffffffffffffffff"},
        {"float", [](auto* s) { Utils::WriteFloat(s, 1.0f); }, "0000803f"},
        {"double", [](auto* s) { Utils::WriteDouble(s, -2.0); }, "00000000000000c0"},
        {"positive float", [](auto* s) { Utils::WriteFloatIfLargerThanZero(s, 2.5f); }, "0100002040"},
        {"zero float", [](auto* s) { Utils::WriteFloatIfLargerThanZero(s, 0.0f); }, "00"},
        {"negative float", [](auto* s) { Utils::WriteFloatIfLargerThanZero(s, -3.0f); }, "00"},
        {"NaN float", [nan](auto* s) { Utils::WriteFloatIfLargerThanZero(s, nan); }, "00"},
        {"empty string", [](auto* s) { Utils::WriteString(s, ""); }, "00000000"},
        {"UTF-8 string", [](auto* s) { Utils::WriteString(s, "h\xC3\xA9!"); }, "0400000068c3a921"},
        {"opaque white",
         [](auto* s) {
             // Each channel equal to 1 shrinks to a single 00 flag, so four channels take four
             // bytes and no float is written.
             Utils::WriteColor(s, {1, 1, 1, 1});
         },
         "00000000"},
        // Alpha, blue, green, red; only exactly 1 is written as the default.
        {"colour",
         [](auto* s) {
             // Alpha 0 gives 01 00000000, blue 1.5 gives 01 0000c03f, green 1 gives 00 and red 0.5
             // gives 01 0000003f: 16 bytes in all. Alpha 0 is still written out, since the default
             // is 1 and not 0.
             Utils::WriteColor(s, {0.5f, 1, 1.5f, 0});
         },
         "010000000001 0000c03f 00 010000003f"},
        {"vector",
         [](auto* s) {
             // Vectors have no flags: x, y and z are three plain floats, so the size is a fixed 12
             // bytes.
             Utils::WriteVector3(s, {1, -1, 0});
         },
         "0000803f000080bf00000000"},
    };
    // The expected text goes through FromHex and ToHex so that its spaces don't affect the
    // comparison.
    for (const Case& c : cases) EXPECT_EQ(Written(c.write), ToHex(FromHex(c.hex))) << c.name;
}

TEST(UtilsCodec, ReadersDecodeWhatTheWritersWrote) {
    // A stringstream keeps separate read and write positions, so everything can be written first
    // and then read from the start.
    std::stringstream s;
    Utils::WriteBoolean(&s, true);
    // Both bytes are FF, which a reader that confuses data with an end-of-file marker would get
    // wrong.
    Utils::WriteChar(&s, u'\uFFFF');
    Utils::WriteShort(&s, -12345);
    Utils::WriteUShort(&s, 65535);
    Utils::WriteInt(&s, -7);
    // 4000000000 is above the signed maximum of 2147483647, so going through a signed read would
    // show up as a negative number.
    Utils::WriteUInt(&s, 4000000000u);
    Utils::WriteLong(&s, std::numeric_limits<int64_t>::min());
    Utils::WriteULong(&s, std::numeric_limits<uint64_t>::max());
    Utils::WriteFloat(&s, -0.0f);
    Utils::WriteDouble(&s, 1e300);
    Utils::WriteFloatIfLargerThanZero(&s, 0.25f);
    // Only the flag 00 is stored for -5, so the value is lost and the matching read gives 0.
    Utils::WriteFloatIfLargerThanZero(&s, -5.0f);
    // The explicit length of 3 keeps the zero byte in the middle; the stream holds 03000000 and
    // then 61 00 62.
    Utils::WriteString(&s, std::string("a\0b", 3));
    Utils::WriteColor(&s, {1.5f, 0.25f, 1, 2});
    Utils::WriteVector3(&s, {1.5f, -2.5f, 3});

    EXPECT_TRUE(Utils::ReadBoolean(&s));
    EXPECT_EQ(Utils::ReadChar(&s), u'\uFFFF');
    EXPECT_EQ(Utils::ReadShort(&s), -12345);
    EXPECT_EQ(Utils::ReadUShort(&s), 65535);
    EXPECT_EQ(Utils::ReadInt(&s), -7);
    EXPECT_EQ(Utils::ReadUInt(&s), 4000000000u);
    EXPECT_EQ(Utils::ReadLong(&s), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(Utils::ReadULong(&s), std::numeric_limits<uint64_t>::max());
    float negativeZero = Utils::ReadFloat(&s);
    // -0.0f equals 0.0f in a comparison, so the sign bit has to be checked on its own.
    EXPECT_TRUE(negativeZero == 0.0f && std::signbit(negativeZero));
    EXPECT_EQ(Utils::ReadDouble(&s), 1e300);
    EXPECT_EQ(Utils::ReadFloatIfLargerThanZero(&s), 0.25f);
    EXPECT_EQ(Utils::ReadFloatIfLargerThanZero(&s), 0.0f);
    EXPECT_EQ(Utils::ReadString(&s), std::string("a\0b", 3));
    // A channel of 1.5 keeps its value (it is not taken for the default 1).
    EXPECT_EQ(Utils::ReadColor(&s), (Engine::Color{1.5f, 0.25f, 1, 2}));
    EXPECT_EQ(Utils::ReadVector3(&s), (Engine::Vector3{1.5f, -2.5f, 3}));
    // Nothing may be left over: a reader that took too few bytes for the last value would leave
    // some here.
    EXPECT_EQ(s.peek(), std::char_traits<char>::eof());
}

TEST(UtilsCodec, ReadsTheseBytesAsTheseValues) {
    // One byte for each of the two booleans, then four 00 flags that the colour reader turns into
    // four channels of 1.
    auto in = Input("02 00 00000000");
    EXPECT_TRUE(Utils::ReadBoolean(&in));  // any non-zero byte is true
    EXPECT_FALSE(Utils::ReadBoolean(&in));
    EXPECT_EQ(Utils::ReadColor(&in), (Engine::Color{1, 1, 1, 1}));
}

TEST(UtilsCodec, AShortStreamRaisesEndOfStreamInsteadOfReadingZeros) {
    struct Case {
        const char* name;
        const char* hex;  // one byte short of the value (or of a part of it)
        std::function<void(std::istream*)> read;
    };
    // Compound values are cut inside a later part: the colour has two default flags, then a
    // flagged channel with two of its four bytes, and the vector stops within its third float. The
    // string has a full length of 3 but only two bytes.
    const Case cases[] = {
        {"boolean", "", [](auto* s) { Utils::ReadBoolean(s); }},
        {"char", "41", [](auto* s) { Utils::ReadChar(s); }},
        {"short", "01", [](auto* s) { Utils::ReadShort(s); }},
        {"ushort", "", [](auto* s) { Utils::ReadUShort(s); }},
        {"int", "010203", [](auto* s) { Utils::ReadInt(s); }},
        {"uint", "01", [](auto* s) { Utils::ReadUInt(s); }},
        {"long", "01020304050607", [](auto* s) { Utils::ReadLong(s); }},
        {"ulong", "", [](auto* s) { Utils::ReadULong(s); }},
        {"float", "000080", [](auto* s) { Utils::ReadFloat(s); }},
        {"double", "00000000000000", [](auto* s) { Utils::ReadDouble(s); }},
        {"flagged float", "01000080", [](auto* s) { Utils::ReadFloatIfLargerThanZero(s); }},
        {"string length", "030000", [](auto* s) { Utils::ReadString(s); }},
        {"string bytes", "03000000 6162", [](auto* s) { Utils::ReadString(s); }},
        {"colour", "00 00 01 0000", [](auto* s) { Utils::ReadColor(s); }},
        {"vector", "0000803f 0000803f 000080", [](auto* s) { Utils::ReadVector3(s); }},
    };
    for (const Case& c : cases) {
        // Each case gets a new stream, so the failed state left by one read can't cause the next
        // one to throw.
        auto in = Input(c.hex);
        EXPECT_THROW(c.read(&in), Services::EndOfStreamError) << c.name;
    }
}

TEST(UtilsCodec, AStringLengthThatIsNegativeOrPastTheEndFailsBeforeAllocating) {
    // The length is read as a signed integer, so ffffffff is -1. That is bad data, not a short
    // stream, hence the different error type.
    auto negative = Input("ffffffff 61");
    EXPECT_THROW(Utils::ReadString(&negative), Services::InvalidDataError);
    // Near 2 GiB claimed, five bytes held: refused from the stream's length, not by trying to allocate.
    auto huge = Input("feffff7f 6162636465");
    // feffff7f is 2147483646 in little-endian order, while only five bytes follow.
    EXPECT_THROW(Utils::ReadString(&huge), Services::EndOfStreamError);
    // A stream that cannot seek grows the string only as bytes arrive.
    Services::Bytes bytes = FromHex("feffff7f 6162636465");
    NoSeekBuffer buffer(std::string(bytes.begin(), bytes.end()));
    // The istream doesn't own its buffer, so the buffer is declared first and is destroyed last.
    std::istream noSeek(&buffer);
    EXPECT_THROW(Utils::ReadString(&noSeek), Services::EndOfStreamError);
}

TEST(UtilsCodec, ReadStringLeavesTheStreamAtTheNextValue) {
    // Both ways of reading a string must consume the same number of bytes, so the same data is
    // read once with seeking and once without.
    for (bool seekable : {true, false}) {
        std::ostringstream out;
        Utils::WriteString(&out, std::string(100000, 'x'));  // longer than one piece of the unseekable path
        Utils::WriteInt(&out, 42);
        std::istringstream seekIn(out.str());
        NoSeekBuffer buffer(out.str());
        std::istream noSeekIn(&buffer);
        std::istream& in = seekable ? static_cast<std::istream&>(seekIn) : noSeekIn;
        EXPECT_EQ(Utils::ReadString(&in), std::string(100000, 'x')) << seekable;
        // 42 comes out only if exactly 4 + 100000 bytes were consumed. Reading ahead on the
        // unseekable stream, or failing to restore the position after measuring the seekable one,
        // would break this read.
        EXPECT_EQ(Utils::ReadInt(&in), 42) << seekable;
    }
}

TEST(UtilsCodec, AMissingStreamIsAnArgumentNullError) {
    const std::function<void()> calls[] = {
        [] { Utils::WriteBoolean(nullptr, true); },
        [] { Utils::ReadBoolean(nullptr); },
        [] { Utils::WriteChar(nullptr, u'a'); },
        [] { Utils::ReadChar(nullptr); },
        [] { Utils::WriteShort(nullptr, 1); },
        [] { Utils::ReadUShort(nullptr); },
        [] { Utils::WriteInt(nullptr, 1); },
        [] { Utils::ReadUInt(nullptr); },
        [] { Utils::WriteLong(nullptr, 1); },
        [] { Utils::ReadULong(nullptr); },
        [] { Utils::WriteDouble(nullptr, 1); },
        [] { Utils::ReadFloat(nullptr); },
        [] { Utils::WriteFloatIfLargerThanZero(nullptr, 1); },
        [] { Utils::ReadFloatIfLargerThanZero(nullptr); },
        [] { Utils::WriteString(nullptr, "a"); },
        [] { Utils::ReadString(nullptr); },
        [] { Utils::WriteColor(nullptr, {}); },
        [] { Utils::ReadColor(nullptr); },
        [] { Utils::WriteVector3(nullptr, {}); },
        [] { Utils::ReadVector3(nullptr); },
        [] {
            // The source is real, so the null destination is the one argument that can raise the
            // error.
            std::stringstream source("a");
            Utils::WriteBuffer(nullptr, &source);
        },
    };
    for (size_t i = 0; i < std::size(calls); ++i) {
        try {
            calls[i]();
            // ADD_FAILURE doesn't end the test, so the remaining calls are still tried.
            ADD_FAILURE() << "call " << i << " did not throw";
        } catch (const Services::ArgumentNullError& e) {
            // Callers see the same parameter name from every call in the list, including the
            // destination of WriteBuffer.
            EXPECT_EQ(e.ParamName(), "stream") << i;
        }
    }
    std::ostringstream out;
    EXPECT_THROW(Utils::WriteBuffer(&out, nullptr), Services::ArgumentNullError);
}

TEST(UtilsCodec, AWriteTheStreamRefusesIsAnIOError) {
    std::ostream refusing(nullptr);  // no buffer: every write fails
    EXPECT_THROW(Utils::WriteInt(&refusing, 1), Services::IOError);
    // Even an empty string writes its four-byte length, so the refusal must surface here too.
    EXPECT_THROW(Utils::WriteString(&refusing, ""), Services::IOError);
}

TEST(UtilsCodec, WriteBufferCopiesTheWholeSourceWhereverItsReadPositionStands) {
    std::stringstream source;
    source << "hello";
    char first;
    // This takes the 'h' and leaves the read position at 1; a copy from there would give only
    // "ello".
    source.get(first);
    std::ostringstream out;
    // Text already in the output must stay, with the copy placed after it.
    out << ">";
    Utils::WriteBuffer(&out, &source);
    EXPECT_EQ(out.str(), ">hello");
}
