// The errors of the binary toolkit; each carries the message callers see.
#pragma once

#include <stdexcept>
#include <string>

namespace Services {

// A required argument was missing or empty; ParamName() names it ("src", "key", "iv").
struct ArgumentNullError : std::invalid_argument {
    explicit ArgumentNullError(const std::string& paramName)
        : std::invalid_argument(paramName + " cannot be null or empty."), _paramName(paramName) {}
    const std::string& ParamName() const { return _paramName; }

private:
    std::string _paramName;
};

// An argument had a value the operation cannot accept (a key of the wrong size, a range outside the buffer).
struct ArgumentError : std::invalid_argument {
    explicit ArgumentError(const std::string& message) : std::invalid_argument(message) {}
};

// A reader needed more bytes than the stream had left.
struct EndOfStreamError : std::runtime_error {
    EndOfStreamError() : std::runtime_error("The stream ended before the value was read whole.") {}
};

// The stream held something no writer produces (a negative string length).
struct InvalidDataError : std::runtime_error {
    explicit InvalidDataError(const std::string& message) : std::runtime_error(message) {}
};

// A writer's stream refused the bytes, or a file could not be read.
struct IOError : std::runtime_error {
    explicit IOError(const std::string& message) : std::runtime_error(message) {}
};

// A fixed-point conversion whose result does not fit 32 unsigned bits.
struct OverflowError : std::overflow_error {
    OverflowError() : std::overflow_error("The fixed-point value does not fit 32 unsigned bits.") {}
};

// A cipher operation failed. Every failed decryption raises this with one and the same message, so a peer
// learns nothing from which check failed.
struct CryptographicError : std::runtime_error {
    explicit CryptographicError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Services
