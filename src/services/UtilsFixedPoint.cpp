// The toolkit's fixed-point conversions, in single precision.
#include <cmath>

#include "services/Utils.h"

namespace Services {

uint32_t Utils::Float2Fixed(float value, float min, float precision) {
    if (precision == 0.0f) throw OverflowError();
    const float quotient = (value - min) / precision;
    // NaN fails both comparisons, so it is caught by name.
    if (std::isnan(quotient) || quotient < -0.5f || static_cast<double>(quotient) >= 4294967295.5)
        throw OverflowError();
    // The default rounding mode: to nearest, ties to even (-0.5 becomes 0).
    return static_cast<uint32_t>(std::nearbyint(static_cast<double>(quotient)));
}

float Utils::Fixed2Float(uint32_t n, float min, float precision) {
    const float scaled = static_cast<float>(n) * precision;
    return scaled + min;
}

}  // namespace Services
