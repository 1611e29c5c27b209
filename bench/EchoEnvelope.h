// The demo server's echo message both session benchmarks send: an Envelope holding a 64-byte Echo.
#pragma once

#include <string>

#include "game.pb.h"
#include "net/Bytes.h"

inline Net::Bytes EchoEnvelope() {
    vantra::demo::Echo echo;
    echo.set_payload(std::string(64, 'x'));
    vantra::demo::Envelope envelope;
    envelope.set_id(vantra::demo::ECHO);
    envelope.set_body(echo.SerializeAsString());
    std::string bytes = envelope.SerializeAsString();
    return Net::Bytes(bytes.begin(), bytes.end());
}
