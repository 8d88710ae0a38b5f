/*
 * Unpacks compressed glTF geometry into plain arrays, through meshoptimizer for whole buffer views
 * and through Draco for single mesh primitives. The meshopt path checks the declared layout and
 * size before it allocates, then decodes, then undoes the filter in the same buffer. The Draco
 * path decodes a mesh, spreads each requested attribute out to one entry per point and flattens
 * the faces into an index list. The two paths share no state, and both report bad input as an
 * error result.
 */
#include "engine/assets/CompressedGeometry.h"

#include <draco/compression/decode.h>
#include <meshoptimizer.h>

#include <limits>
#include <string>

namespace engine::gltf {

namespace {

// A compressed view may not claim more than this many decoded bytes for each of its own (the
// codecs reach about 30:1 on the most regular data), nor more than this in all: a few bytes must
// not make the reader take gigabytes.
constexpr size_t MAX_EXPANSION = 256;
// 256u << 20 is 268,435,456 bytes, or 256 MiB.
constexpr size_t MAX_DECODED_VIEW = 256u << 20;

}  // namespace

// The order of the checks matters: the stride is settled first because the size check divides by
// it, and the size is settled before the output is allocated from it.
Result<std::vector<uint8_t>> DecodeMeshoptView(const MeshoptView& m, size_t byteLength, std::span<const uint8_t> compressed) {
    const size_t stride = m.byteStride;
    if (m.mode == MeshoptMode::Attributes) {
        if (stride == 0 || stride > 256 || stride % 4 != 0)
            return MakeError("its meshopt attributes have a stride that is not a multiple of 4 up to 256");
    } else if (stride != 2 && stride != 4)
        return MakeError("its meshopt indices are neither 2 nor 4 bytes");
    // The triangle codec works on whole triangles, so the count here is of indices: 12 means four
    // triangles.
    if (m.mode == MeshoptMode::Triangles && m.count % 3 != 0) return MakeError("its meshopt triangles do not come in threes");
    if (m.mode != MeshoptMode::Attributes && m.filter != MeshoptFilter::None) return MakeError("its meshopt indices name a filter");
    switch (m.filter) {
        case MeshoptFilter::None: break;
        case MeshoptFilter::Octahedral:
            // The filter rewrites four components per vertex, of 8 bits each (4 bytes) or 16 bits
            // each (8 bytes).
            if (stride != 4 && stride != 8) return MakeError("its octahedral filter needs 4 or 8 bytes a vertex");
            break;
        case MeshoptFilter::Quaternion:
            if (stride != 8) return MakeError("its quaternion filter needs 8 bytes a vertex");
            break;
        case MeshoptFilter::Exponential: break;  // any multiple of 4
    }
    // The division comes first so that count * stride cannot wrap around and match by accident.
    // With a count of 3 and a stride of 4, only a byteLength of 12 passes.
    if (m.count > std::numeric_limits<size_t>::max() / stride || m.count * stride != byteLength)
        return MakeError("its meshopt data does not decode to the view's " + std::to_string(byteLength) + " bytes");
    // The extra 64 leaves room for tiny inputs, whose fixed overhead would distort the ratio. With
    // 36 compressed bytes the limit is 100, so 25,855 decoded bytes pass (25,855 / 256 gives 100)
    // and 25,856 do not.
    if (byteLength > MAX_DECODED_VIEW || byteLength / MAX_EXPANSION > compressed.size() + 64)
        return MakeError("its meshopt data claims " + std::to_string(byteLength) + " decoded bytes from " +
                         std::to_string(compressed.size()));
    std::vector<uint8_t> out(byteLength);
    int status = 0;
    switch (m.mode) {
        case MeshoptMode::Attributes:
            status = meshopt_decodeVertexBuffer(out.data(), m.count, stride, compressed.data(), compressed.size());
            break;
        case MeshoptMode::Triangles:
            status = meshopt_decodeIndexBuffer(out.data(), m.count, stride, compressed.data(), compressed.size());
            break;
        case MeshoptMode::Indices:
            status = meshopt_decodeIndexSequence(out.data(), m.count, stride, compressed.data(), compressed.size());
            break;
    }
    if (status != 0) return MakeError("its meshopt data does not decode (error " + std::to_string(status) + ")");
    // Filters work in place on the decoded bytes, so they must wait until the decode has
    // succeeded. Index modes get here only with None.
    switch (m.filter) {
        case MeshoptFilter::None: break;
        case MeshoptFilter::Octahedral: meshopt_decodeFilterOct(out.data(), m.count, stride); break;
        case MeshoptFilter::Quaternion: meshopt_decodeFilterQuat(out.data(), m.count, stride); break;
        case MeshoptFilter::Exponential: meshopt_decodeFilterExp(out.data(), m.count, stride); break;
    }
    return out;
}

namespace {

// The values of one Draco attribute, `components` floats per point.
Result<std::vector<float>> DracoFloats(const draco::Mesh& mesh, std::optional<int> id, int components, const char* what) {
    std::vector<float> out;
    // An attribute the primitive does not name is no error; it gives an empty array.
    if (!id) return out;
    const draco::PointAttribute* attribute = mesh.GetAttributeByUniqueId(static_cast<uint32_t>(*id));
    if (!attribute) return MakeError(std::string("its Draco mesh has no ") + what + " attribute " + std::to_string(*id));
    if (attribute->num_components() != components)
        return MakeError(std::string("its Draco ") + what + " attribute has " + std::to_string(attribute->num_components()) +
                         " components, not " + std::to_string(components));
    const size_t points = mesh.num_points();
    out.resize(points * static_cast<size_t>(components));
    for (size_t i = 0; i < points; ++i) {
        // Draco stores shared values once and maps points to them. If points 0 and 5 both map to
        // value 2, its three floats are written at offsets 0 and 15.
        const draco::AttributeValueIndex value = attribute->mapped_index(draco::PointIndex(static_cast<uint32_t>(i)));
        if (value.value() >= attribute->size() ||
            !attribute->ConvertValue<float>(value, static_cast<int8_t>(components), out.data() + i * static_cast<size_t>(components)))
            return MakeError(std::string("its Draco ") + what + " attribute does not cover its points");
    }
    return out;
}

}  // namespace

Result<DracoGeometry> DecodeDracoPrimitive(const Primitive& p, std::span<const uint8_t> compressed) {
    draco::DecoderBuffer buffer;
    // The buffer only refers to the bytes, so `compressed` must stay alive until decoding is done.
    buffer.Init(reinterpret_cast<const char*>(compressed.data()), compressed.size());
    draco::Decoder decoder;
    auto decoded = decoder.DecodeMeshFromBuffer(&buffer);
    if (!decoded.ok()) return MakeError("its Draco mesh does not decode (" + decoded.status().error_msg_string() + ")");
    const std::unique_ptr<draco::Mesh> mesh = std::move(decoded).value();
    if (!mesh) return MakeError("its Draco data holds no mesh");
    DracoGeometry g;
    g.points = mesh->num_points();
    auto positions = DracoFloats(*mesh, p.dracoPosition, 3, "position");
    ORVEX_TRY(positions);
    auto normals = DracoFloats(*mesh, p.dracoNormal, 3, "normal");
    ORVEX_TRY(normals);
    auto uv0 = DracoFloats(*mesh, p.dracoTexcoord0, 2, "uv");
    ORVEX_TRY(uv0);
    auto uv1 = DracoFloats(*mesh, p.dracoTexcoord1, 2, "uv");
    ORVEX_TRY(uv1);
    g.positions = std::move(positions).Value();
    g.normals = std::move(normals).Value();
    g.uv0 = std::move(uv0).Value();
    g.uv1 = std::move(uv1).Value();
    g.indices.reserve(static_cast<size_t>(mesh->num_faces()) * 3);
    for (draco::FaceIndex f(0); f < mesh->num_faces(); ++f)
        for (int k = 0; k < 3; ++k) {
            // Corners index points, not attribute values, so one index fits every array that was
            // filled.
            const uint32_t index = mesh->face(f)[k].value();
            if (index >= g.points) return MakeError("its Draco mesh has a corner past its points");
            g.indices.push_back(index);
        }
    return g;
}

}  // namespace engine::gltf
