// The toolkit's fixed point: single-precision arithmetic, ties to even, and the overflow cases.
#include <gtest/gtest.h>

#include <limits>

#include "services/Utils.h"

using Services::Utils;

TEST(UtilsFixedPoint, Float2FixedRoundsToNearestWithTiesToEven) {
    struct Case {
        float value, min, precision;
        uint32_t expected;
    };
    const Case cases[] = {
        {10.0f, 0.0f, 0.5f, 20},
        {2.5f, 0.0f, 1.0f, 2},  // tie: to even
        {3.5f, 0.0f, 1.0f, 4},
        {0.5f, 0.0f, 1.0f, 0},
        {-0.5f, 0.0f, 1.0f, 0},  // exactly -0.5 is still in range
        {-0.2f, 0.0f, 1.0f, 0},
        {1.49f, 0.0f, 1.0f, 1},
        {5.0f, 5.0f, 0.01f, 0},
        {-100.0f, -200.0f, 0.25f, 400},
        {-1.0f, 0.0f, -0.5f, 2},  // a negative precision divides as written
        // The largest float below 2^32 fits.
        {4294967040.0f, 0.0f, 1.0f, 4294967040u},
        // Computed in single precision: 0.1f / 0.1f is exactly 1.
        {0.1f, 0.0f, 0.1f, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utils::Float2Fixed(c.value, c.min, c.precision), c.expected)
            << c.value << " " << c.min << " " << c.precision;
}

TEST(UtilsFixedPoint, Float2FixedOutsideTheRangeIsAnOverflowError) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float value, min, precision;
    };
    // 2^32 is the first float not below 4294967295.5; zero precision fails even where the quotient is 0/0.
    const Case cases[] = {
        {-0.51f, 0.0f, 1.0f}, {-1.0f, 0.0f, 1.0f}, {4294967296.0f, 0.0f, 1.0f}, {inf, 0.0f, 1.0f},
        {-inf, 0.0f, 1.0f},   {nan, 0.0f, 1.0f},   {1.0f, nan, 1.0f},           {1.0f, 0.0f, nan},
        {1.0f, 0.0f, 0.0f},   {0.0f, 0.0f, 0.0f},  {0.0f, 0.0f, -0.0f},
    };
    for (const Case& c : cases)
        EXPECT_THROW(Utils::Float2Fixed(c.value, c.min, c.precision), Services::OverflowError)
            << c.value << " " << c.min << " " << c.precision;
}

TEST(UtilsFixedPoint, Fixed2FloatScalesAndOffsetsInSinglePrecision) {
    EXPECT_EQ(Utils::Fixed2Float(20, 0.0f, 0.5f), 10.0f);
    EXPECT_EQ(Utils::Fixed2Float(400, -200.0f, 0.25f), -100.0f);
    EXPECT_EQ(Utils::Fixed2Float(0, 3.0f, 7.0f), 3.0f);
    // n goes to float first: 2^24 + 1 is not a float and becomes 2^24.
    EXPECT_EQ(Utils::Fixed2Float(16777217u, 0.0f, 1.0f), 16777216.0f);
    for (uint32_t n : {0u, 1u, 12345u, 65535u})
        EXPECT_EQ(Utils::Float2Fixed(Utils::Fixed2Float(n, -5, 0.125f), -5, 0.125f), n);
}
