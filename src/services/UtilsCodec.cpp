// The toolkit's byte swaps and little-endian stream codec.
#include <algorithm>
#include <bit>
#include <limits>
#include <string>
#include <string_view>

#include "services/Utils.h"

namespace Services {

namespace {

// Moves typed values to and from byte streams in little-endian order, whatever the host's own
// order. Public calls turn the stream pointer into a reference, rejecting null, then pass through
// PutLittle or GetLittle, which end in Put and Get, where short or refused transfers become
// exceptions. Composite values such as strings, colours and vectors are built from the primitive
// calls, so each writer and its reader must keep the same field order and widths. No tags are
// written: a reader has to know which type comes next. The byte swaps stand apart and serve no
// codec call.
std::ostream& Out(std::ostream* stream) {
    if (!stream) throw ArgumentNullError("stream");
    return *stream;
}

std::istream& In(std::istream* stream) {
    if (!stream) throw ArgumentNullError("stream");
    return *stream;
}

// The state is tested after the write, so a stream that had already failed throws here too.
// Nothing is flushed: success means the stream accepted the bytes, not that they reached their
// destination.
void Put(std::ostream& stream, const void* data, size_t size) {
    stream.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!stream) throw IOError("The stream refused the bytes.");
}

// Exactly `size` bytes, or EndOfStreamError: a short stream never reads as zeros.
void Get(std::istream& stream, void* data, size_t size) {
    // The count from gcount() decides, not the stream's flags. On a short read the bytes that did
    // arrive have been consumed, so the caller cannot simply retry the value.
    stream.read(static_cast<char*>(data), static_cast<std::streamsize>(size));
    if (static_cast<size_t>(stream.gcount()) != size) throw EndOfStreamError();
}

// Shifts take the lowest byte first: the 16-bit value 0x1234 goes out as 34 12. U must be
// unsigned, so the signed writers cast before calling.
template <class U>
void PutLittle(std::ostream& stream, U value) {
    uint8_t bytes[sizeof(U)];
    for (size_t i = 0; i < sizeof(U); ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    Put(stream, bytes, sizeof bytes);
}

template <class U>
U GetLittle(std::istream& stream) {
    uint8_t bytes[sizeof(U)];
    Get(stream, bytes, sizeof bytes);
    U value = 0;
    // Each byte is widened to U before the shift, because a 64-bit value needs shifts of up to 56,
    // more than an int holds. Bytes 34 12 give 0x34 | 0x1200 = 0x1234.
    for (size_t i = 0; i < sizeof(U); ++i) value |= static_cast<U>(static_cast<U>(bytes[i]) << (8 * i));
    return value;
}

// The bytes left after the read position, or -1 when the stream cannot tell (it does not seek).
std::streamoff Remaining(std::istream& stream) {
    // The seeks go to the buffer directly, so probing leaves the stream's own eof and fail flags
    // untouched.
    std::streambuf* buffer = stream.rdbuf();
    if (!buffer) return 0;
    const std::streampos failed(std::streamoff(-1));
    std::streampos here = buffer->pubseekoff(0, std::ios::cur, std::ios::in);
    if (here == failed) return -1;
    std::streampos end = buffer->pubseekoff(0, std::ios::end, std::ios::in);
    // The read position is put back before the end result is examined, so it is restored even when
    // the end could not be found.
    buffer->pubseekpos(here, std::ios::in);
    if (end == failed) return -1;
    return end - here;
}

// A channel takes one byte when it is 1 and five otherwise. NaN compares unequal to 1 and is
// therefore written out in full.
void PutChannel(std::ostream& stream, float channel) {
    // Only exactly 1 is the default: a channel such as 1.5 keeps its value.
    if (channel == 1.0f) {
        Utils::WriteBoolean(&stream, false);
    } else {
        Utils::WriteBoolean(&stream, true);
        Utils::WriteFloat(&stream, channel);
    }
}

float GetChannel(std::istream& stream) {
    return Utils::ReadBoolean(&stream) ? Utils::ReadFloat(&stream) : 1.0f;
}

}  // namespace

// The overload follows the argument's width, so a value of the wrong type swaps a different number
// of bytes: 0x1234 as 16 bits gives 0x3412, as 32 bits 0x34120000.
uint16_t Utils::ByteSwap(uint16_t value) {
    return __builtin_bswap16(value);
}
uint32_t Utils::ByteSwap(uint32_t value) {
    return __builtin_bswap32(value);
}
uint64_t Utils::ByteSwap(uint64_t value) {
    return __builtin_bswap64(value);
}

void Utils::WriteBoolean(std::ostream* stream, bool value) {
    PutLittle<uint8_t>(Out(stream), value ? 1 : 0);
}
bool Utils::ReadBoolean(std::istream* stream) {
    return GetLittle<uint8_t>(In(stream)) != 0;
}

// One UTF-16 code unit, two bytes. A character outside the basic plane is a surrogate pair and
// needs two calls.
void Utils::WriteChar(std::ostream* stream, char16_t value) {
    PutLittle<uint16_t>(Out(stream), value);
}
char16_t Utils::ReadChar(std::istream* stream) {
    return GetLittle<uint16_t>(In(stream));
}

void Utils::WriteUShort(std::ostream* stream, uint16_t value) {
    PutLittle(Out(stream), value);
}
uint16_t Utils::ReadUShort(std::istream* stream) {
    return GetLittle<uint16_t>(In(stream));
}
void Utils::WriteShort(std::ostream* stream, int16_t value) {
    // The cast keeps the two's complement bits: -2 becomes 0xFFFE and is written as FE FF.
    // ReadShort casts back the same way.
    PutLittle(Out(stream), static_cast<uint16_t>(value));
}
int16_t Utils::ReadShort(std::istream* stream) {
    return static_cast<int16_t>(GetLittle<uint16_t>(In(stream)));
}

void Utils::WriteUInt(std::ostream* stream, uint32_t value) {
    PutLittle(Out(stream), value);
}
uint32_t Utils::ReadUInt(std::istream* stream) {
    return GetLittle<uint32_t>(In(stream));
}
void Utils::WriteInt(std::ostream* stream, int32_t value) {
    PutLittle(Out(stream), static_cast<uint32_t>(value));
}
int32_t Utils::ReadInt(std::istream* stream) {
    return static_cast<int32_t>(GetLittle<uint32_t>(In(stream)));
}

void Utils::WriteULong(std::ostream* stream, uint64_t value) {
    PutLittle(Out(stream), value);
}
uint64_t Utils::ReadULong(std::istream* stream) {
    return GetLittle<uint64_t>(In(stream));
}
void Utils::WriteLong(std::ostream* stream, int64_t value) {
    PutLittle(Out(stream), static_cast<uint64_t>(value));
}
int64_t Utils::ReadLong(std::istream* stream) {
    return static_cast<int64_t>(GetLittle<uint64_t>(In(stream)));
}

void Utils::WriteFloat(std::ostream* stream, float value) {
    // The bit pattern is stored, not a converted number, so negative zero survives. 1.0f is
    // 0x3F800000 and is written as 00 00 80 3F.
    PutLittle(Out(stream), std::bit_cast<uint32_t>(value));
}
float Utils::ReadFloat(std::istream* stream) {
    return std::bit_cast<float>(GetLittle<uint32_t>(In(stream)));
}
void Utils::WriteDouble(std::ostream* stream, double value) {
    PutLittle(Out(stream), std::bit_cast<uint64_t>(value));
}
double Utils::ReadDouble(std::istream* stream) {
    return std::bit_cast<double>(GetLittle<uint64_t>(In(stream)));
}

// Lossy for negative values: -2 is stored as a lone false byte and reads back as 0. Positive
// values take five bytes.
void Utils::WriteFloatIfLargerThanZero(std::ostream* stream, float value) {
    std::ostream& out = Out(stream);
    bool larger = value > 0;  // NaN is not larger than zero
    WriteBoolean(&out, larger);
    if (larger) WriteFloat(&out, value);
}

float Utils::ReadFloatIfLargerThanZero(std::istream* stream) {
    std::istream& in = In(stream);
    return ReadBoolean(&in) ? ReadFloat(&in) : 0.0f;
}

void Utils::WriteString(std::ostream* stream, const std::string& value) {
    std::ostream& out = Out(stream);
    // Checked before the prefix goes out, so a string that is too long leaves the stream
    // untouched. "abc" is written as 03 00 00 00 61 62 63.
    if (value.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw ArgumentError("A string of over 2147483647 bytes has no 32-bit length.");
    WriteInt(&out, static_cast<int32_t>(value.size()));
    Put(out, value.data(), value.size());
}

std::string Utils::ReadString(std::istream* stream) {
    std::istream& in = In(stream);
    int32_t length = ReadInt(&in);
    if (length < 0) throw InvalidDataError("The string length " + std::to_string(length) + " is negative.");
    const auto size = static_cast<size_t>(length);
    std::streamoff remaining = Remaining(in);
    if (remaining >= 0) {
        // The prefix comes from the stream and may claim far more than is there; comparing it
        // first keeps a false length from causing a huge allocation.
        if (remaining < length) throw EndOfStreamError();
        std::string value(size, '\0');
        Get(in, value.data(), size);
        return value;
    }
    // A stream that cannot tell its length grows the string only as its bytes arrive.
    constexpr size_t kPiece = 64 * 1024;
    std::string value;
    while (value.size() < size) {
        size_t old = value.size();
        // A length of 150000 grows the string by 65536, 65536 and then 18928 bytes. A stream that
        // ends early throws from Get with at most one unfilled piece allocated.
        value.resize(old + std::min(kPiece, size - old));
        Get(in, value.data() + old, value.size() - old);
    }
    return value;
}

// Opaque white takes four bytes, a colour with no channel at 1 takes twenty.
void Utils::WriteColor(std::ostream* stream, const Engine::Color& value) {
    std::ostream& out = Out(stream);
    PutChannel(out, value.a);
    PutChannel(out, value.b);
    PutChannel(out, value.g);
    PutChannel(out, value.r);
}

Engine::Color Utils::ReadColor(std::istream* stream) {
    std::istream& in = In(stream);
    Engine::Color color;
    // Separate statements fix the read order. Each channel's length depends on its flag, so a
    // swapped or skipped read would misplace everything after it.
    color.a = GetChannel(in);
    color.b = GetChannel(in);
    color.g = GetChannel(in);
    color.r = GetChannel(in);
    return color;
}

void Utils::WriteVector3(std::ostream* stream, const Engine::Vector3& value) {
    std::ostream& out = Out(stream);
    WriteFloat(&out, value.x);
    WriteFloat(&out, value.y);
    WriteFloat(&out, value.z);
}

// Three floats, 12 bytes, read in the order WriteVector3 stores them.
Engine::Vector3 Utils::ReadVector3(std::istream* stream) {
    std::istream& in = In(stream);
    Engine::Vector3 v;
    v.x = ReadFloat(&in);
    v.y = ReadFloat(&in);
    v.z = ReadFloat(&in);
    return v;
}

void Utils::WriteBuffer(std::ostream* stream, const std::stringstream* source) {
    std::ostream& out = Out(stream);
    if (!source) throw ArgumentNullError("source");
    // view() exposes the contents without copying them or moving the read position. No length is
    // written, so the reader must learn the size some other way.
    std::string_view bytes = source->view();
    Put(out, bytes.data(), bytes.size());
}

}  // namespace Services
