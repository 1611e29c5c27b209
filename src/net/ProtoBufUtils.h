// Net::Utils: decoding and encoding one Protocol Buffers message from and to bytes or streams.
#pragma once

#include <google/protobuf/message_lite.h>

#include <istream>
#include <ostream>
#include <stdexcept>
#include <type_traits>

#include "net/Bytes.h"
#include "net/Errors.h"

namespace Net::Utils {

// The bytes or stream did not hold one valid message of the asked type.
struct ProtoBufError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Decodes one message from the whole array.
template <class T>
T ReadProtoBuf(const Bytes* data) {
    static_assert(std::is_base_of_v<google::protobuf::MessageLite, T>);
    if (!data) throw ArgumentNullError("data cannot be null.");
    T message;
    if (!message.ParseFromArray(data->data(), static_cast<int>(data->size())))
        throw ProtoBufError("The bytes are not a valid " + message.GetTypeName() + ".");
    return message;
}

// Decodes one message from the rest of the stream.
template <class T>
T ReadProtoBuf(std::istream* stream) {
    static_assert(std::is_base_of_v<google::protobuf::MessageLite, T>);
    if (!stream) throw ArgumentNullError("stream cannot be null.");
    T message;
    if (!message.ParseFromIstream(stream))
        throw ProtoBufError("The stream does not hold a valid " + message.GetTypeName() + ".");
    return message;
}

// Encodes the message to the stream.
inline void WriteProtoBuf(std::ostream* stream, const google::protobuf::MessageLite& message) {
    if (!stream) throw ArgumentNullError("stream cannot be null.");
    if (!message.SerializeToOstream(stream))
        throw ProtoBufError("Cannot write " + message.GetTypeName() + ".");
}

}  // namespace Net::Utils
