// File digests for the download check: MD5 as 32 upper-case hexadecimal digits.
#pragma once

#include <string>
#include <string_view>

class IMD5 {
public:
    // The MD5 of the whole file; "" when it cannot be opened or read to its end.
    static std::string GetFileMD5(const std::string& fileName);
    // The MD5 of `bytes`, formatted the same way.
    static std::string GetMD5(std::string_view bytes);
};
