// The byte-array type every networking class passes around.
#pragma once

#include <cstdint>
#include <vector>

namespace Net {

using Bytes = std::vector<uint8_t>;

}  // namespace Net
