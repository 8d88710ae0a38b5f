// The generators' own transcendental functions: as close to the C library's as a double can be
// over the ranges the drawing and the synthesis use, and right at the edges.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tools/common/Math.h"

namespace {

// Evenly spread arguments over [from, to], both ends included.
template <typename F>
void Sweep(double from, double to, int steps, F check) {
    for (int i = 0; i <= steps; ++i) check(from + (to - from) * i / steps);
}

TEST(GeneratorMath, AgreesWithTheCLibraryToTheLastFewBits) {
    constexpr double eps = std::numeric_limits<double>::epsilon();
    // Angles as far out as a sound's phase gets (a few kHz over several seconds).
    Sweep(-2.0e5, 2.0e5, 400001, [&](double x) {
        ASSERT_NEAR(tools::Sin(x), std::sin(x), 4 * eps) << x;
        ASSERT_NEAR(tools::Cos(x), std::cos(x), 4 * eps) << x;
    });
    Sweep(-700.0, 700.0, 140001, [&](double x) { ASSERT_NEAR(tools::Exp(x) / std::exp(x), 1.0, 4 * eps) << x; });
    Sweep(1e-300, 1e300, 100001,
          [&](double x) { ASSERT_NEAR(tools::Log(x), std::log(x), 4 * eps * std::fabs(std::log(x)) + 4 * eps) << x; });
    Sweep(-25.0, 25.0, 50001, [&](double x) { ASSERT_NEAR(tools::Tanh(x), std::tanh(x), 4 * eps) << x; });
    Sweep(1e-3, 10.0, 2001, [&](double x) {
        for (double y : {-3.0, -0.5, 0.45, 1.6, 2.2, 7.0}) ASSERT_NEAR(tools::Pow(x, y) / std::pow(x, y), 1.0, 64 * eps) << x << "^" << y;
    });
    Sweep(-3.2, 3.2, 6401, [&](double a) {
        for (double r : {1e-3, 1.0, 250.0}) {
            const double x = r * std::cos(a), y = r * std::sin(a);
            ASSERT_NEAR(tools::Atan2(y, x), std::atan2(y, x), 8 * eps) << y << ", " << x;
        }
    });
}

TEST(GeneratorMath, EdgesAreThoseOfTheCLibrary) {
    EXPECT_EQ(tools::Sin(0.0), 0.0);
    EXPECT_EQ(tools::Cos(0.0), 1.0);
    EXPECT_EQ(tools::Exp(0.0), 1.0);
    EXPECT_EQ(tools::Exp(-800.0), 0.0);
    EXPECT_TRUE(std::isinf(tools::Exp(800.0)));
    EXPECT_EQ(tools::Log(1.0), 0.0);
    EXPECT_TRUE(std::isinf(tools::Log(0.0)) && tools::Log(0.0) < 0);
    EXPECT_TRUE(std::isnan(tools::Log(-1.0)));
    EXPECT_EQ(tools::Pow(0.0, 2.0), 0.0);
    EXPECT_EQ(tools::Pow(0.0, 0.0), 1.0);
    EXPECT_EQ(tools::Pow(2.0, 10.0), 1024.0);
    EXPECT_TRUE(std::isnan(tools::Pow(-2.0, 0.5)));
    EXPECT_EQ(tools::Tanh(30.0), 1.0);
    EXPECT_EQ(tools::Tanh(-30.0), -1.0);
    EXPECT_DOUBLE_EQ(tools::Atan2(0.0, -1.0), M_PI);
    EXPECT_DOUBLE_EQ(tools::Atan2(-1.0, 0.0), -M_PI / 2);
    EXPECT_EQ(tools::Atan2(0.0, 1.0), 0.0);
    EXPECT_EQ(tools::Atan2(0.0, 0.0), 0.0);
    // The float forms round the double result once.
    EXPECT_EQ(tools::Sin(0.5f), float(tools::Sin(0.5)));
}

}  // namespace
