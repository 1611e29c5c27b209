// Range resolution: open-ended, suffix and bounded ranges against a size; what cannot be met is a 416.
#include "app/serve/ByteRange.h"

#include <algorithm>

namespace App {

ByteSpan ResolveByteRange(const std::vector<std::pair<ssize_t, ssize_t>>& ranges, uint64_t size) {
    ByteSpan whole{ByteSpan::Kind::Whole, 0, size};
    if (ranges.size() != 1) return whole;
    const ByteSpan unsatisfiable{ByteSpan::Kind::Unsatisfiable, 0, 0};
    auto [first, last] = ranges.front();
    if (first < 0) {
        // The last `last` bytes.
        if (last <= 0 || size == 0) return unsatisfiable;
        uint64_t length = std::min(static_cast<uint64_t>(last), size);
        return {ByteSpan::Kind::Part, size - length, length};
    }
    if (static_cast<uint64_t>(first) >= size || (last >= 0 && last < first)) return unsatisfiable;
    uint64_t end = last < 0 ? size - 1 : std::min(static_cast<uint64_t>(last), size - 1);
    return {ByteSpan::Kind::Part, static_cast<uint64_t>(first), end - static_cast<uint64_t>(first) + 1};
}

}  // namespace App
