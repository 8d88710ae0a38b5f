#include "engine/ar/ARConventions.h"

#include <utility>

namespace engine::arframe {

Mat4 RuntimeProjectionFromIntrinsics(const CameraIntrinsics& in, int displayRotation, Vec2 screenSize) {
    const float w = static_cast<float>(in.imageWidth), h = static_cast<float>(in.imageHeight);
    const float n = in.nearClip, f = in.farClip;
    // The image's projection: pixel u = cx + fx * x / -z, v = cy - fy * y / -z (v down the image).
    Mat4 p(0.0f);
    p[0][0] = 2.0f * in.fx / w;
    p[1][1] = 2.0f * in.fy / h;
    p[2][0] = 1.0f - 2.0f * in.cx / w;
    p[2][1] = 2.0f * in.cy / h - 1.0f;
    p[2][2] = -(f + n) / (f - n);
    p[2][3] = -1.0f;
    p[3][2] = -2.0f * f * n / (f - n);
    // Turned clockwise on the screen: image (x, y) shows at (y, -x) for 90 degrees.
    Mat4 turn(1.0f);
    float shownAspect = w / h;
    switch (((displayRotation % 360) + 360) % 360) {
        case 90:
            turn[0][0] = 0;
            turn[0][1] = -1;
            turn[1][0] = 1;
            turn[1][1] = 0;
            shownAspect = h / w;
            break;
        case 180:
            turn[0][0] = -1;
            turn[1][1] = -1;
            break;
        case 270:
            turn[0][0] = 0;
            turn[0][1] = 1;
            turn[1][0] = -1;
            turn[1][1] = 0;
            shownAspect = h / w;
            break;
        default: break;
    }
    // Filling the screen: the picture's longer side overflows it.
    Mat4 fill(1.0f);
    const float screenAspect = screenSize.y > 0 ? screenSize.x / screenSize.y : shownAspect;
    if (shownAspect > screenAspect)
        fill[0][0] = shownAspect / screenAspect;
    else
        fill[1][1] = screenAspect / shownAspect;
    return fill * turn * p;
}

}  // namespace engine::arframe
