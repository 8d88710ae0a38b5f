#pragma once
// A camera texture as a host makes it, for the tests of the host-texture camera picture.

#include <GLES3/gl3.h>

#include <cstdint>
#include <vector>

namespace testsupport {

// An 8 x 4 GL_TEXTURE_2D of the current context in two halves: red where s < 0.5, blue where
// s >= 0.5; mipmapped filtering set, as hosts often leave it (the renderer samples it through a
// sampler of its own all the same).
inline GLuint TwoColourTexture() {
    std::vector<uint8_t> texels;
    for (int t = 0; t < 4; ++t)
        for (int s = 0; s < 8; ++s) texels.insert(texels.end(), {uint8_t(s < 4 ? 255 : 0), 0, uint8_t(s < 4 ? 0 : 255), 255});
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 8, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

}  // namespace testsupport
