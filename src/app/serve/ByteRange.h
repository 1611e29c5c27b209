// Which bytes of a file a Range header asks for, resolved against the file's size.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace App {

struct ByteSpan {
    enum class Kind {
        Whole,          // 200 with the whole body
        Part,           // 206 with bytes first .. first + length - 1
        Unsatisfiable,  // 416
    };
    Kind kind = Kind::Whole;
    uint64_t first = 0;
    uint64_t length = 0;
};

// `ranges` as the request's "Range: bytes=..." header lists them, -1 standing for a missing number
// ("bytes=5-" is {5, -1}, "bytes=-5" is {-1, 5}); none means the whole body. A last byte past the end
// is cut to the end; a suffix longer than the body is the whole body as a part. Several ranges are
// answered with the whole body, which a server may do instead of a multipart answer.
ByteSpan ResolveByteRange(const std::vector<std::pair<ssize_t, ssize_t>>& ranges, uint64_t size);

}  // namespace App
