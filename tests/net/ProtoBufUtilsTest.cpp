// Decoding and encoding one Protocol Buffers message from bytes and streams.
#include <google/protobuf/wrappers.pb.h>
#include <gtest/gtest.h>

#include <sstream>

#include "net/ProtoBufUtils.h"

using google::protobuf::StringValue;

TEST(ProtoBufUtils, WritesAndReadsBackThroughStreamsAndBytes) {
    StringValue value;
    value.set_value("héllo");
    std::stringstream stream;
    Net::Utils::WriteProtoBuf(&stream, value);
    // str() copies the contents without moving the read position, so the stream can still be
    // parsed from its start below.
    std::string encoded = stream.str();
    EXPECT_EQ(Net::Utils::ReadProtoBuf<StringValue>(&stream).value(), "héllo");
    Net::Bytes bytes(encoded.begin(), encoded.end());
    EXPECT_EQ(Net::Utils::ReadProtoBuf<StringValue>(&bytes).value(), "héllo");
}

TEST(ProtoBufUtils, RefusesNullInputsAndBytesThatAreNoMessage) {
    // A bare nullptr would fit both the bytes and the stream overload, so the casts choose which
    // one is tested.
    EXPECT_THROW(Net::Utils::ReadProtoBuf<StringValue>(static_cast<const Net::Bytes*>(nullptr)),
                 Net::ArgumentNullError);
    EXPECT_THROW(Net::Utils::ReadProtoBuf<StringValue>(static_cast<std::istream*>(nullptr)),
                 Net::ArgumentNullError);
    EXPECT_THROW(Net::Utils::WriteProtoBuf(nullptr, StringValue()), Net::ArgumentNullError);
    // 0x0a is the tag of field 1 with a length-delimited value, and 0x05 is that length, so
    // parsing runs out after 'a'.
    Net::Bytes truncated{0x0a, 0x05, 'a'};  // announces 5 bytes, holds 1
    EXPECT_THROW(Net::Utils::ReadProtoBuf<StringValue>(&truncated), Net::Utils::ProtoBufError);
}
