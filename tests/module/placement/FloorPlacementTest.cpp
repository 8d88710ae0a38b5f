// The floor-placed controller's arithmetic, with no scene.

#include <gtest/gtest.h>

#include "engine/math/EngineMath.h"
#include "module/placement/FloorPlacement.h"

using engine::Vec3;

TEST(FloorPlacementAngle, IsSignedAboutTheVerticalAxis) {
    struct Case {
        Vec3 cen, first, second;
        float degrees;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 90.0f},  // forward to right: clockwise seen from above
        {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, -90.0f},
        {{1, 0, 1}, {1, 0, 2}, {1, 0, 0}, 180.0f},  // opposite: the sign of a zero cross product is +
        {{0, 0, 0}, {1, 0, 1}, {1, 0, 1}, 0.0f},
        {{2, 0, 2}, {2, 0, 2}, {3, 0, 2}, 0.0f},  // a zero-length vector gives 0
        {{0, 0, 0}, {0, 0, 2}, {1, 0, 1}, 45.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(orvex::FloorPlacement::Angle(c.cen, c.first, c.second), c.degrees, 1e-3f) << c.degrees;
}
