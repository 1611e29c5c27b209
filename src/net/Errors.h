// Argument errors of the networking classes; each carries the exact message callers and scripts see.
#pragma once

#include <stdexcept>
#include <string>

namespace Net {

// A required argument was null ("Message cannot be null.").
struct ArgumentNullError : std::invalid_argument {
    explicit ArgumentNullError(const std::string& message) : std::invalid_argument(message) {}
};

// An argument had a value the operation cannot accept.
struct ArgumentError : std::invalid_argument {
    explicit ArgumentError(const std::string& message) : std::invalid_argument(message) {}
};

// A member was used on an object that lacks what it needs ("HttpAsyncEventArgs's buffer cannot be null.").
struct NullReferenceError : std::logic_error {
    explicit NullReferenceError(const std::string& message) : std::logic_error(message) {}
};

}  // namespace Net
