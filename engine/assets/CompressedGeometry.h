#pragma once
// Private to engine/assets: geometry that packages carry compressed, decoded by the libraries made
// for it (meshoptimizer for EXT_meshopt_compression buffer views, Draco for
// KHR_draco_mesh_compression primitives). Nothing in the compressed bytes is trusted: sizes are
// checked before memory is taken, and a decoder's refusal is the package's.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/assets/GltfDocument.h"
#include "engine/core/Result.h"

namespace engine::gltf {

// The decoded bytes of a meshopt-compressed buffer view: `m.count * m.byteStride` bytes, which
// must be the view's `byteLength`. `compressed` is the range the extension names, already checked
// against its buffer.
Result<std::vector<uint8_t>> DecodeMeshoptView(const MeshoptView& m, size_t byteLength, std::span<const uint8_t> compressed);

// A Draco primitive decoded: floats per point (3 for positions and normals, 2 for uv sets; empty
// when the primitive names no such attribute) and three indices per triangle, each below `points`.
struct DracoGeometry {
    size_t points = 0;
    std::vector<float> positions, normals, uv0, uv1;
    std::vector<uint32_t> indices;
};

Result<DracoGeometry> DecodeDracoPrimitive(const Primitive& p, std::span<const uint8_t> compressed);

}  // namespace engine::gltf
