// Services::KeyPair: a holder for an AES key and initialisation vector.
#pragma once

#include <cstddef>

#include "services/ToolkitBytes.h"

namespace Services {

class KeyPair {
public:
    static constexpr size_t kKeySize = 32;
    static constexpr size_t kIvSize = 16;

    // A new pair holds zeros: documented placeholders that keep nothing secret. Callers set their own key
    // and IV before encrypting anything; the toolkit has no key of its own.
    Bytes Key = Bytes(kKeySize, 0);
    Bytes IV = Bytes(kIvSize, 0);
};

}  // namespace Services
