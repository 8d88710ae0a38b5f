// Reading asset packages. A package arrives from the network, so nothing in it is trusted: every
// buffer view and accessor is checked against its buffer before anything reads through it, and a
// package never reaches the file system (external URIs are refused; a package is one
// self-contained file). Pictures are decoded here, from checked buffer views, through the engine's
// one picture decoder.

#include <glm/gtx/matrix_decompose.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <set>

#include "engine/assets/Assets.h"
#include "engine/assets/CompressedGeometry.h"
#include "engine/assets/GltfConvert.h"
#include "engine/assets/GltfDocument.h"
#include "engine/io/Io.h"

namespace engine {

namespace dom = simdjson::dom;

// The package as read, kept for as many copies as are made from it. nodes has one slot per glTF
// node, at the same index, so roots and children hold glTF node numbers; nodes the scene does not
// reach keep their defaults. roots and templateNames run in step: entry i of one belongs to entry
// i of the other.
struct AssetPackage::Data {
    // One object to be, in the engine's space: position and rotation are already mirrored from
    // glTF's. The mesh is shared by the nodes that name it and by the copies built from them.
    struct Node {
        std::string name;
        Vec3 position{0.0f};
        Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        Vec3 scale{1.0f};
        std::vector<int> children;
        std::shared_ptr<const Mesh> mesh;
        bool active = true;
        std::string tag = "Untagged";
        int layer = 0;
        std::vector<ColliderDef> colliders;
        // Holds the sound's name, not the sound; Build looks it up when a copy is made, since it
        // may come from outside the package.
        std::optional<PackageAudioSource> audio;
        std::optional<AnimationDef> animation;
        std::optional<AnimatorDef> animator;
        std::optional<RigidbodyDef> body;
    };
    std::vector<Node> nodes;
    std::vector<int> roots;
    std::vector<std::string> templateNames;
    std::vector<std::string> clipNames;
    std::map<std::string, std::shared_ptr<const AudioClip>> sounds;
    std::vector<std::string> warnings;
};

namespace {

// Largest picture a package may hold (per side); larger ones are refused rather than decoded.
constexpr int MAX_TEXTURE_SIDE = 8192;
// The most bytes a package's compressed views may decode to, in all.
constexpr size_t MAX_DECODED_BYTES = 512u << 20;

// Reads one document into one Data, once. The caches and parentOf fill up as it goes and later
// steps depend on them, so the steps of Read must keep their order. Trouble takes one of two ways:
// an error Result refuses the package, while Warn records a skipped detail and reading goes on.
class Reader {
public:
    // `model` is read into `data`; it must stay valid (and its parser unused) while the Reader reads.
    Reader(const gltf::Document& model, AssetPackage::Data& data) : model(model), data(data) {}

    // Checks come first, as the later steps read through views and accessors. Animations are read
    // raw before the nodes, whose extras ask for them by name, and bound to nodes last, when the
    // parents and names of the whole scene are known.
    Result<void> Read() {
        if (model.scenes.empty()) return MakeError("the package holds no objects");
        // A file without a default scene has a negative index here and gets its first scene.
        const int sceneIndex = model.defaultScene >= 0 ? model.defaultScene : 0;
        if (sceneIndex >= static_cast<int>(model.scenes.size())) return MakeError("the default scene does not exist");
        const gltf::Scene& scene = model.scenes[static_cast<size_t>(sceneIndex)];
        if (scene.nodes.empty()) return MakeError("the package holds no objects");

        ORVEX_TRY(CheckLayout());
        ORVEX_TRY(ReadSounds());
        ORVEX_TRY(ReadAnimations());

        // Nodes reached from the scene, each once: a node shared by two parents or a cycle is broken.
        parentOf.assign(model.nodes.size(), -2);  // -2: not in the scene, -1: a template
        // Sized once, before any node is read, so that references into the vector hold and a glTF
        // node number can be used as the index.
        data.nodes.resize(model.nodes.size());
        for (int root : scene.nodes) {
            ORVEX_TRY(ReadNode(root, -1));
            data.roots.push_back(root);
            data.templateNames.push_back(data.nodes[static_cast<size_t>(root)].name);
        }
        ORVEX_TRY(AttachAnimations());
        return {};
    }

private:
    const gltf::Document& model;
    AssetPackage::Data& data;
    // Parent of each node, or one of the two negative marks set in Read. ReadNode uses it to
    // refuse a second visit; PathBelow and TemplateOf climb it.
    std::vector<int> parentOf;
    // Cached by glTF index. A null mesh is a result too: it marks a mesh that had nothing to draw.
    std::map<int, std::shared_ptr<const Mesh>> meshes;
    // Keyed by image, not by texture, so two textures of one picture share its pixels.
    std::map<int, std::shared_ptr<const Texture>> textures;
    std::map<int, Material> materials;
    // ViewBytes hands out spans into these vectors, so an entry must not change after DecodeView
    // stores it.
    std::map<int, std::vector<uint8_t>> decodedViews;  // meshopt-compressed views, decoded
    size_t decodedBytes = 0;
    std::set<int> dracoAccessors;  // accessors that describe the output of a Draco decoder

    // A clip before it is bound to objects: its curves are keyed by glTF node and have no path
    // yet, as the path depends on the object that will play it.
    struct RawAnimation {
        std::string name;
        WrapMode wrapMode = WrapMode::Once;
        std::map<int, NodeCurves> byNode;
    };
    std::vector<RawAnimation> animations;
    // Clip names that some node's animation extras ask for; AttachAnimations leaves these out when
    // it hands the rest to their templates.
    std::set<std::string> claimed;
    std::map<int, std::vector<std::string>> requestedClips;  // node → clip names of its animation extras

    void Warn(std::string text) { data.warnings.push_back(std::move(text)); }

    // ---- layout ----

    // Every buffer view, accessor and picture of the package is checked before anything reads
    // through one, used or not: a range outside its buffer refuses the whole package.
    // Compressed views are decoded here, so that the checks below and every read apply to their
    // decoded bytes.
    Result<void> CheckLayout() {
        // Runs over the views before any ViewBytes call, which looks for decoded bytes first; an
        // undecoded view would be checked against its buffer's raw range.
        for (size_t i = 0; i < model.bufferViews.size(); ++i) ORVEX_TRY(DecodeView(static_cast<int>(i)));
        for (size_t i = 0; i < model.bufferViews.size(); ++i) ORVEX_TRY(ViewBytes(static_cast<int>(i)));
        // Has to be complete before the accessor loop, which skips these when they have no buffer
        // view, as the decoder supplies their data. p.indices is a plain int with a negative value
        // for none, hence the wrap in an optional and the test against 0.
        for (const gltf::Mesh& mesh : model.meshes)
            for (const gltf::Primitive& p : mesh.primitives)
                if (p.dracoView >= 0)
                    for (std::optional<int> a : {p.position, p.normal, p.texcoord0, p.texcoord1, std::optional<int>(p.indices)})
                        if (a && *a >= 0) dracoAccessors.insert(*a);
        for (size_t i = 0; i < model.accessors.size(); ++i) {
            const gltf::Accessor& a = model.accessors[i];
            const std::string what = "accessor " + std::to_string(i);
            // The accessors of a Draco primitive are checked against what its decoder gives.
            if (a.bufferView < 0 && dracoAccessors.count(static_cast<int>(i))) continue;
            ORVEX_TRY(AccessorBytes(a, what));
            // Sparse parts get their ranges checked like the rest, although ReadFloats and
            // ReadIndices refuse a sparse accessor; one that is never read does not stop the
            // package.
            if (a.isSparse) {
                ORVEX_TRY(ViewBytes(a.sparseIndicesView));
                ORVEX_TRY(ViewBytes(a.sparseValuesView));
            }
        }
        for (size_t i = 0; i < model.images.size(); ++i) {
            const gltf::Image& image = model.images[i];
            // The glTF reader keeps the URI only of an image in another file (never of a data URI).
            if (!image.uri.empty())
                return MakeError("image " + std::to_string(i) + " names the outside file '" + std::string(image.uri) +
                                 "'; pictures must be inside the package");
            // A picture is either in a buffer view or already in image.bytes; one with neither
            // refuses the package even if no material uses it.
            if (image.bufferView >= 0)
                ORVEX_TRY(ViewBytes(image.bufferView));
            else if (image.bytes.empty())
                return MakeError("image " + std::to_string(i) + " has no picture");
        }
        return {};
    }

    // ---- accessors ----

    // `length` bytes at `offset` of a buffer, checked.
    Result<std::span<const uint8_t>> BufferRange(int bufferIndex, size_t offset, size_t length, const std::string& what) const {
        if (bufferIndex < 0 || bufferIndex >= static_cast<int>(model.buffers.size())) return MakeError(what + " names a missing buffer");
        const gltf::Buffer& buffer = model.buffers[static_cast<size_t>(bufferIndex)];
        // A fallback buffer has a declared length but no bytes, so its range is measured against
        // byteLength.
        const size_t size = buffer.fallback ? buffer.byteLength : buffer.data.size();
        // Written as a subtraction so that huge values cannot wrap around: with 100 bytes, offset
        // 90 and length 20, the test is 20 > 10. The offset is tested first, which keeps size -
        // offset from going below zero.
        if (offset > size || length > size - offset) return MakeError(what + " lies outside its buffer");
        if (buffer.fallback) return MakeError(what + " lies in a buffer that holds no data");
        return std::span<const uint8_t>(buffer.data.data() + offset, length);
    }

    // A meshopt-compressed view, decoded once: its compressed range is checked against the buffer
    // it names, its decoded size against the view's own range.
    Result<void> DecodeView(int viewIndex) {
        const gltf::BufferView& view = model.bufferViews[static_cast<size_t>(viewIndex)];
        if (!view.meshopt) return {};
        const std::string what = "buffer view " + std::to_string(viewIndex);
        if (view.buffer < 0 || view.buffer >= static_cast<int>(model.buffers.size())) return MakeError(what + " names a missing buffer");
        const gltf::Buffer& target = model.buffers[static_cast<size_t>(view.buffer)];
        // The view's own range may lie in a fallback buffer, which is allowed here because the
        // decoded bytes take its place. The compressed range goes through BufferRange, which
        // demands real bytes.
        const size_t size = target.fallback ? target.byteLength : target.data.size();
        if (view.byteOffset > size || view.byteLength > size - view.byteOffset) return MakeError(what + " lies outside its buffer");
        auto compressed =
            BufferRange(view.meshopt->buffer, view.meshopt->byteOffset, view.meshopt->byteLength, what + "'s compressed data");
        ORVEX_TRY(compressed);
        auto decoded = gltf::DecodeMeshoptView(*view.meshopt, view.byteLength, compressed.Value());
        if (!decoded) return MakeError(what + ": " + decoded.ErrorMessage());
        // The sum covers the whole package: with one view decoded to 300 MiB, a second of 300 MiB
        // brings it to 600 and is refused, though each fits alone.
        decodedBytes += decoded.Value().size();
        if (decodedBytes > MAX_DECODED_BYTES) return MakeError(what + ": the package decodes to more than it may hold");
        decodedViews[viewIndex] = std::move(decoded).Value();
        return {};
    }

    // The bytes of a buffer view, checked against its buffer (decoded, for a compressed view).
    Result<std::span<const uint8_t>> ViewBytes(int viewIndex) const {
        // Takes an index straight from the file, so callers can pass -1 or a number past the end
        // and get an error.
        if (viewIndex < 0 || viewIndex >= static_cast<int>(model.bufferViews.size()))
            return MakeError("buffer view " + std::to_string(viewIndex) + " does not exist");
        // Decoded bytes replace the view's range in the buffer, so byte offsets of accessors count
        // from the start of the decoded data.
        if (auto it = decodedViews.find(viewIndex); it != decodedViews.end()) return std::span<const uint8_t>(it->second);
        const gltf::BufferView& view = model.bufferViews[static_cast<size_t>(viewIndex)];
        return BufferRange(view.buffer, view.byteOffset, view.byteLength, "buffer view " + std::to_string(viewIndex));
    }

    // Where an accessor's elements lie: `count` elements of `elementSize` bytes, `stride` apart,
    // starting at the front of `bytes`. An accessor without a buffer view reads as zeros.
    struct ElementRange {
        std::span<const uint8_t> bytes;
        size_t stride = 0;
        size_t elementSize = 0;
        int components = 0;
        int componentSize = 0;
    };

    // The range of an accessor, checked: its view lies inside its buffer and every element inside
    // its view.
    Result<ElementRange> AccessorBytes(const gltf::Accessor& a, const std::string& what) const {
        ElementRange range;
        range.components = gltf::ComponentCount(a.type);
        range.componentSize = gltf::ComponentSize(a.componentType);
        // Also keeps elementSize above zero, which the divisions below need.
        if (range.components <= 0 || range.componentSize <= 0) return MakeError(what + " has an unknown component type");
        range.elementSize = static_cast<size_t>(range.components) * static_cast<size_t>(range.componentSize);
        range.stride = range.elementSize;
        const size_t count = a.count;
        if (a.bufferView < 0) {
            // Zeros take memory too: no more than the package's own bytes.
            size_t bufferBytes = 0;
            // Division keeps the comparison from overflowing: with 1000 bytes of buffers and
            // 12-byte elements, up to 83 are accepted.
            for (const gltf::Buffer& b : model.buffers) bufferBytes += b.data.size();
            if (count > bufferBytes / range.elementSize) return MakeError(what + " claims more elements than the package holds");
            // bytes stays empty here, so a caller must look at bufferView before reading through
            // it.
            return range;
        }
        auto bytes = ViewBytes(a.bufferView);
        ORVEX_TRY(bytes);
        const size_t declared = model.bufferViews[static_cast<size_t>(a.bufferView)].byteStride;
        if (declared) range.stride = declared;
        if (range.stride < range.elementSize) return MakeError(what + " has a stride smaller than its elements");
        const std::span<const uint8_t> view = bytes.Value();
        // The division comes before the multiplication so that a huge count cannot wrap. The last
        // element needs its own size, not a full stride: in a view of 100 bytes with offset 4,
        // stride 16 and 12-byte elements, 6 elements end at 4 + 80 + 12 = 96 and pass, while 7 end
        // at 112 and are refused.
        if (count > 0 && (a.byteOffset > view.size() || (count - 1) > (view.size() - a.byteOffset) / range.stride ||
                          a.byteOffset + (count - 1) * range.stride + range.elementSize > view.size()))
            return MakeError(what + " reads past the end of its buffer view");
        range.bytes = count > 0 ? view.subspan(a.byteOffset) : std::span<const uint8_t>();
        return range;
    }

    // Reads an accessor as floats (integer components normalised when the accessor says so).
    Result<std::vector<float>> ReadFloats(int accessorIndex, gltf::ElementType expectedType) const {
        // Gives count times components floats, packed without gaps whatever the stride was. The
        // range is checked again below, though CheckLayout did so, because the same call works out
        // the stride and sizes.
        if (accessorIndex < 0 || accessorIndex >= static_cast<int>(model.accessors.size()))
            return MakeError("accessor " + std::to_string(accessorIndex) + " does not exist");
        const gltf::Accessor& a = model.accessors[static_cast<size_t>(accessorIndex)];
        const std::string what = "accessor " + std::to_string(accessorIndex);
        if (a.isSparse) return MakeError(what + " is sparse, which packages do not use");
        // CheckLayout did not measure this accessor, so its count must not size a list here.
        if (a.bufferView < 0 && dracoAccessors.count(accessorIndex)) return MakeError(what + " holds Draco output and is read only there");
        if (a.type != expectedType) return MakeError(what + " has the wrong element type");
        auto checked = AccessorBytes(a, what);
        ORVEX_TRY(checked);
        const ElementRange& range = checked.Value();
        const int components = range.components;
        const int componentSize = range.componentSize;
        const size_t count = a.count;
        std::vector<float> out;
        // Without a buffer view the values are zeros by definition; a count of 0 gives an empty
        // list and skips the copies below.
        if (a.bufferView < 0 || count == 0) {
            out.assign(count * static_cast<size_t>(components), 0.0f);
            return out;
        }
        const size_t stride = range.stride;
        out.resize(count * static_cast<size_t>(components));
        if (a.componentType == gltf::COMPONENT_FLOAT) {  // what packages hold: copied as it lies
            // Tightly packed elements go in one copy. With a stride, say 32 for 12-byte positions,
            // they are picked out one by one and the 20 bytes between are skipped.
            if (stride == range.elementSize)
                std::memcpy(out.data(), range.bytes.data(), count * range.elementSize);
            else
                for (size_t i = 0; i < count; ++i)
                    std::memcpy(out.data() + i * static_cast<size_t>(components), range.bytes.data() + i * stride, range.elementSize);
            return out;
        }
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* element = range.bytes.data() + i * stride;
            for (int c = 0; c < components; ++c) {
                const uint8_t* p = element + static_cast<size_t>(c) * static_cast<size_t>(componentSize);
                float v = 0;
                switch (a.componentType) {
                    case gltf::COMPONENT_FLOAT: std::memcpy(&v, p, 4); break;
                    // Normalised bytes map 0 to 255 onto 0 to 1; without the flag 255 stays 255.0.
                    case gltf::COMPONENT_UNSIGNED_BYTE: v = a.normalized ? *p / 255.0f : *p; break;
                    case gltf::COMPONENT_BYTE: {
                        const auto s = static_cast<int8_t>(*p);
                        // Signed values have one more step below zero than above: -128 / 127 is
                        // about -1.008, so it is held at -1.
                        v = a.normalized ? std::max(s / 127.0f, -1.0f) : s;
                        break;
                    }
                    case gltf::COMPONENT_UNSIGNED_SHORT: {
                        uint16_t s;
                        // Copied out because the address may not be aligned for a 16-bit read,
                        // which a cast pointer would need.
                        std::memcpy(&s, p, 2);
                        v = a.normalized ? s / 65535.0f : s;
                        break;
                    }
                    case gltf::COMPONENT_SHORT: {
                        int16_t s;
                        std::memcpy(&s, p, 2);
                        v = a.normalized ? std::max(s / 32767.0f, -1.0f) : s;
                        break;
                    }
                    // Unsigned 32-bit integers have no case above and end here, refusing the
                    // package.
                    default: return MakeError(what + " has a component type packages do not use");
                }
                out[i * static_cast<size_t>(components) + static_cast<size_t>(c)] = v;
            }
        }
        return out;
    }

    // Widens 8, 16 and 32-bit indices to 32 bits. The values are not compared with a vertex count
    // here; MeshOf does that once it knows the count.
    Result<std::vector<uint32_t>> ReadIndices(int accessorIndex) const {
        if (accessorIndex < 0 || accessorIndex >= static_cast<int>(model.accessors.size()))
            return MakeError("index accessor " + std::to_string(accessorIndex) + " does not exist");
        const gltf::Accessor& a = model.accessors[static_cast<size_t>(accessorIndex)];
        const std::string what = "index accessor " + std::to_string(accessorIndex);
        // Unlike in ReadFloats, a missing buffer view is an error, as a list of zeros describes no
        // real triangle.
        if (a.type != gltf::ElementType::Scalar || a.isSparse || a.bufferView < 0)
            return MakeError(what + " is not a plain list of indices");
        switch (a.componentType) {
            case gltf::COMPONENT_UNSIGNED_BYTE:
            case gltf::COMPONENT_UNSIGNED_SHORT:
            case gltf::COMPONENT_UNSIGNED_INT: break;
            default: return MakeError(what + " has a component type indices cannot have");
        }
        auto checked = AccessorBytes(a, what);
        ORVEX_TRY(checked);
        const std::span<const uint8_t> view = checked.Value().bytes;
        const size_t stride = checked.Value().stride;
        const int size = checked.Value().componentSize;
        std::vector<uint32_t> out(a.count);
        for (size_t i = 0; i < a.count; ++i) {
            const uint8_t* p = view.data() + i * stride;
            if (size == 1)
                out[i] = *p;
            else if (size == 2) {
                uint16_t s;
                std::memcpy(&s, p, 2);
                out[i] = s;
            } else
                std::memcpy(&out[i], p, 4);
        }
        return out;
    }

    // ---- materials and meshes ----

    // The picture of a texture, decoded once per image. A texture naming no image is no texture; a
    // picture that does not decode, or is larger than a package may hold, breaks the package.
    Result<std::shared_ptr<const Texture>> TextureOf(int textureIndex) {
        // Null in the result is success without a picture; an error ends the read of the package.
        if (textureIndex < 0 || textureIndex >= static_cast<int>(model.textures.size())) return std::shared_ptr<const Texture>();
        const gltf::Texture& t = model.textures[static_cast<size_t>(textureIndex)];
        const int source = t.webpSource >= 0 ? t.webpSource : t.source;
        if (source < 0 || source >= static_cast<int>(model.images.size())) return std::shared_ptr<const Texture>();
        auto it = textures.find(source);
        if (it != textures.end()) return it->second;
        const gltf::Image& image = model.images[static_cast<size_t>(source)];
        const std::string what = "image " + std::to_string(source);
        std::span<const uint8_t> encoded(image.bytes);
        if (image.bufferView >= 0) {
            auto view = ViewBytes(image.bufferView);
            ORVEX_TRY(view);
            encoded = view.Value();
        }
        auto decoded = io::DecodeImage(encoded, io::PixelLayout::Rgba);
        if (!decoded) return MakeError(what + ": " + decoded.ErrorMessage());
        io::Image& pixels = decoded.Value();
        if (pixels.width > MAX_TEXTURE_SIDE || pixels.height > MAX_TEXTURE_SIDE)
            return MakeError(what + " is too large (" + std::to_string(pixels.width) + "x" + std::to_string(pixels.height) + ")");
        auto texture =
            std::make_shared<const Texture>(Texture{std::string(image.name), pixels.width, pixels.height, std::move(pixels.pixels)});
        textures[source] = texture;
        return std::shared_ptr<const Texture>(texture);
    }

    Result<Material> MaterialOf(int index) {
        // A primitive without a material has a negative index and gets the default one, which is
        // not cached.
        if (index < 0 || index >= static_cast<int>(model.materials.size())) return Material{};
        auto it = materials.find(index);
        if (it != materials.end()) return it->second;
        const gltf::Material& m = model.materials[static_cast<size_t>(index)];
        Material out;
        out.name = m.name;
        if (const auto& f = m.baseColorFactor)
            out.baseColor =
                Vec4(static_cast<float>((*f)[0]), static_cast<float>((*f)[1]), static_cast<float>((*f)[2]), static_cast<float>((*f)[3]));
        if (m.baseColorTexture >= 0) {
            auto texture = TextureOf(m.baseColorTexture);
            ORVEX_TRY(texture);
            out.baseColorTexture = texture.Value();
        }
        // Stored as a copy; a material holds its texture through a shared pointer, so copies do
        // not repeat the pixels.
        materials[index] = out;
        return out;
    }

    // The attributes of one primitive as floats (glTF space), and its indices when it has some.
    struct Geometry {
        // Flat floats: 3 per vertex for positions and normals, 2 for the uv sets. An empty list
        // means the primitive lacks that attribute.
        std::vector<float> positions, normals, uv0, uv1;
        std::vector<uint32_t> indices;
        bool hasIndices = false;
    };

    // An attribute of `vertexCount` elements, or nothing when the accessor has another count.
    Result<std::vector<float>> Attribute(std::optional<int> accessor, gltf::ElementType type, size_t width, size_t vertexCount) const {
        if (!accessor) return std::vector<float>();
        auto values = ReadFloats(*accessor, type);
        ORVEX_TRY(values);
        // A count that does not fit drops the attribute and not the package: for 100 vertices,
        // normals must give 300 floats, and 297 give an empty list. A broken accessor is still an
        // error.
        if (values.Value().size() != vertexCount * width) return std::vector<float>();
        return values;
    }

    // p.position must be set, as the plain path reads it without a test; MeshOf skips primitives
    // that lack it. The result has the same shape for plain and Draco primitives, so MeshOf need
    // not know which it got.
    Result<Geometry> PrimitiveGeometry(const gltf::Primitive& p, const std::string& what) const {
        Geometry g;
        if (p.dracoView < 0) {
            auto positions = ReadFloats(*p.position, gltf::ElementType::Vec3);
            ORVEX_TRY(positions);
            g.positions = std::move(positions).Value();
            const size_t vertexCount = g.positions.size() / 3;
            auto normals = Attribute(p.normal, gltf::ElementType::Vec3, 3, vertexCount);
            ORVEX_TRY(normals);
            auto uv0 = Attribute(p.texcoord0, gltf::ElementType::Vec2, 2, vertexCount);
            ORVEX_TRY(uv0);
            auto uv1 = Attribute(p.texcoord1, gltf::ElementType::Vec2, 2, vertexCount);
            ORVEX_TRY(uv1);
            g.normals = std::move(normals).Value();
            g.uv0 = std::move(uv0).Value();
            g.uv1 = std::move(uv1).Value();
            if (p.indices >= 0) {
                auto indices = ReadIndices(p.indices);
                ORVEX_TRY(indices);
                g.indices = std::move(indices).Value();
                g.hasIndices = true;
            }
            return g;
        }
        // Draco: the decoder gives the geometry; the accessors only describe it, and must describe
        // what it gave.
        if (!p.dracoPosition) return MakeError(what + ": its Draco compression lacks the positions");
        auto bytes = ViewBytes(p.dracoView);
        ORVEX_TRY(bytes);
        auto decoded = gltf::DecodeDracoPrimitive(p, bytes.Value());
        if (!decoded) return MakeError(what + ": " + decoded.ErrorMessage());
        gltf::DracoGeometry& d = decoded.Value();
        // Compares an accessor's type and count with what was decoded. An accessor the primitive
        // does not name claims nothing and passes.
        auto claims = [&](std::optional<int> accessor, gltf::ElementType type, size_t count) -> Result<void> {
            if (!accessor) return {};
            if (*accessor < 0 || *accessor >= static_cast<int>(model.accessors.size()))
                return MakeError(what + ": accessor " + std::to_string(*accessor) + " does not exist");
            const gltf::Accessor& a = model.accessors[static_cast<size_t>(*accessor)];
            if (a.type != type || a.count != count)
                return MakeError(what + ": accessor " + std::to_string(*accessor) + " claims " + std::to_string(a.count) +
                                 " elements where its Draco mesh has " + std::to_string(count));
            return {};
        };
        ORVEX_TRY(claims(p.position, gltf::ElementType::Vec3, d.points));
        if (p.indices >= 0) ORVEX_TRY(claims(p.indices, gltf::ElementType::Scalar, d.indices.size()));
        // Attributes the extension does not name are stored plainly beside it.
        auto pick = [&](std::optional<int> id, std::optional<int> accessor, std::vector<float>& decodedValues, gltf::ElementType type,
                        size_t width) -> Result<std::vector<float>> {
            // id is the attribute's number in the compressed data. When it is set, the decoded
            // values are moved out of d, so a set can be picked once.
            if (id) {
                ORVEX_TRY(claims(accessor, type, d.points));
                return std::move(decodedValues);
            }
            return Attribute(accessor, type, width, d.points);
        };
        g.positions = std::move(d.positions);
        auto normals = pick(p.dracoNormal, p.normal, d.normals, gltf::ElementType::Vec3, 3);
        ORVEX_TRY(normals);
        auto uv0 = pick(p.dracoTexcoord0, p.texcoord0, d.uv0, gltf::ElementType::Vec2, 2);
        ORVEX_TRY(uv0);
        auto uv1 = pick(p.dracoTexcoord1, p.texcoord1, d.uv1, gltf::ElementType::Vec2, 2);
        ORVEX_TRY(uv1);
        g.normals = std::move(normals).Value();
        g.uv0 = std::move(uv0).Value();
        g.uv1 = std::move(uv1).Value();
        g.indices = std::move(d.indices);
        g.hasIndices = true;
        return g;
    }

    // uv' = translate(offset) * rotate(rotation) * scale(scale) * uv, as the texture transform
    // extension defines it; the renderer draws the carried coordinates as they are.
    static void ApplyTextureTransform(const gltf::TextureTransform& t, std::vector<Vec2>& uvs) {
        // Scale, then rotation, then offset; another order gives other places. With scale 2, 2, no
        // rotation and offset 0.5, 0, the point 0.25, 0.5 becomes 0.5, 1 and then 1, 1.
        const double c = std::cos(t.rotation), s = std::sin(t.rotation);
        for (Vec2& uv : uvs) {
            const double x = uv.x * t.scale[0], y = uv.y * t.scale[1];
            uv = Vec2(static_cast<float>(c * x + s * y + t.offset[0]), static_cast<float>(-s * x + c * y + t.offset[1]));
        }
    }

    // Joins the primitives of a glTF mesh into one vertex list and one index list, with a MeshPart
    // for the index range and material of each that was kept. A primitive is mirrored, given its
    // uvs, checked and rewound on its own before it is appended. A null result is success with
    // nothing to draw.
    Result<std::shared_ptr<const Mesh>> MeshOf(int index) {
        auto cached = meshes.find(index);
        if (cached != meshes.end()) return cached->second;
        if (index < 0 || index >= static_cast<int>(model.meshes.size()))
            return MakeError("mesh " + std::to_string(index) + " does not exist");
        const gltf::Mesh& source = model.meshes[static_cast<size_t>(index)];
        const std::string what = "mesh '" + std::string(source.name) + "'";
        auto mesh = std::make_shared<Mesh>();
        mesh->name = source.name;
        bool anyUvs = false;
        for (const gltf::Primitive& p : source.primitives) {
            if (p.mode != gltf::MODE_TRIANGLES) {
                Warn(what + ": a primitive that is not a triangle list was skipped");
                continue;
            }
            if (!p.position) {
                Warn(what + ": a primitive without positions was skipped");
                continue;
            }
            auto geometry = PrimitiveGeometry(p, what);
            ORVEX_TRY(geometry);
            Geometry& g = geometry.Value();
            const size_t vertexCount = g.positions.size() / 3;
            Mesh part;
            part.positions.resize(vertexCount);
            for (size_t i = 0; i < vertexCount; ++i)
                part.positions[i] = gltf::Mirror(Vec3(g.positions[i * 3], g.positions[i * 3 + 1], g.positions[i * 3 + 2]));
            if (g.normals.size() == vertexCount * 3) {
                part.normals.resize(vertexCount);
                for (size_t i = 0; i < vertexCount; ++i)
                    part.normals[i] = gltf::Mirror(Vec3(g.normals[i * 3], g.normals[i * 3 + 1], g.normals[i * 3 + 2]));
            }
            // The uv set the material's picture uses, carried by its texture transform.
            const gltf::Material* sourceMaterial = p.material >= 0 && p.material < static_cast<int>(model.materials.size())
                                                       ? &model.materials[static_cast<size_t>(p.material)]
                                                       : nullptr;
            int uvSet = sourceMaterial ? sourceMaterial->baseColorTexCoord : 0;
            // The transform's own uv set, when given, overrides the one the texture names.
            if (sourceMaterial && sourceMaterial->baseColorTransform && sourceMaterial->baseColorTransform->texCoord)
                uvSet = *sourceMaterial->baseColorTransform->texCoord;
            // Two sets are carried, so a set number other than 1 reads the first.
            const std::vector<float>& uvs = uvSet == 1 ? g.uv1 : g.uv0;
            if (uvs.size() == vertexCount * 2) {
                part.uvs.resize(vertexCount);
                for (size_t i = 0; i < vertexCount; ++i) part.uvs[i] = Vec2(uvs[i * 2], uvs[i * 2 + 1]);
                // MaterialOf does not pass the transform on, so it must be worked into the
                // coordinates here, once per primitive.
                if (sourceMaterial && sourceMaterial->baseColorTransform)
                    ApplyTextureTransform(*sourceMaterial->baseColorTransform, part.uvs);
            }
            if (g.hasIndices)
                part.indices = std::move(g.indices);
            else {
                // A primitive without indices draws its vertices in order; numbering them 0, 1, 2
                // and so on lets the steps below treat it like the others.
                part.indices.resize(vertexCount);
                for (size_t i = 0; i < vertexCount; ++i) part.indices[i] = static_cast<uint32_t>(i);
            }
            // Covers plain and Draco indices alike, before FinishMesh and the renderer use them as
            // positions in the arrays.
            for (uint32_t i : part.indices)
                if (i >= vertexCount) return MakeError(what + ": an index points past its vertices");
            // 7 indices make two triangles and one left over, so 6 stay.
            if (part.indices.size() % 3 != 0) {
                Warn(what + ": a trailing incomplete triangle was dropped");
                part.indices.resize(part.indices.size() - part.indices.size() % 3);
            }
            // Mirroring turns the winding over; swap two corners to keep the front in front.
            for (size_t i = 0; i + 2 < part.indices.size(); i += 3) std::swap(part.indices[i + 1], part.indices[i + 2]);
            FinishMesh(part);  // normals when the package has none

            const uint32_t base = static_cast<uint32_t>(mesh->positions.size());
            const uint32_t first = static_cast<uint32_t>(mesh->indices.size());
            if (!part.uvs.empty()) anyUvs = true;
            // Each part fills the uv list, with zeros if it has none, so that uv i still belongs
            // to vertex i once another part has coordinates.
            if (part.uvs.empty()) part.uvs.assign(vertexCount, Vec2(0.0f));
            const auto indexCount = static_cast<uint32_t>(part.indices.size());
            if (mesh->positions.empty() && mesh->indices.empty()) {  // the first part, as most meshes have one
                mesh->positions = std::move(part.positions);
                mesh->normals = std::move(part.normals);
                mesh->uvs = std::move(part.uvs);
                mesh->indices = std::move(part.indices);
            } else {
                mesh->positions.insert(mesh->positions.end(), part.positions.begin(), part.positions.end());
                mesh->normals.insert(mesh->normals.end(), part.normals.begin(), part.normals.end());
                mesh->uvs.insert(mesh->uvs.end(), part.uvs.begin(), part.uvs.end());
                mesh->indices.resize(first + indexCount);
                // A part's indices count from its own first vertex. After 24 vertices, index 5 of
                // the next part becomes 29.
                for (uint32_t i = 0; i < indexCount; ++i) mesh->indices[first + i] = base + part.indices[i];
            }
            auto material = MaterialOf(p.material);
            ORVEX_TRY(material);
            mesh->parts.push_back(MeshPart{first, indexCount, std::move(material.Value())});
        }
        // If no part had coordinates, the list is just the zeros made above and goes, so the mesh
        // counts as one without uvs.
        if (!anyUvs) mesh->uvs.clear();
        std::shared_ptr<const Mesh> result;
        if (mesh->parts.empty())
            Warn(what + " has nothing to draw");
        else {
            FinishMesh(*mesh);
            result = std::move(mesh);
        }
        // A null result is stored as well, so the warning comes once however many nodes name the
        // mesh.
        meshes[index] = result;
        return result;
    }

    // ---- extras ----
    //
    // Extras are JSON the content tools write. A value of the wrong type is skipped with a warning;
    // a missing or null one takes its default.

    static std::optional<dom::element> Member(dom::element object, const char* key) {
        // A lookup in something that is not an object fails like a missing key, so both give
        // nothing. A JSON null is found and returned; the caller decides what it means.
        dom::element value;
        if (object[key].get(value) != simdjson::SUCCESS) return std::nullopt;
        return value;
    }

    // The list `e` is (a copy: a range-for over a parser result would outlive it).
    static dom::array ArrayOf(dom::element e) {
        // The list points into the parser's memory, so it is cheap to copy but ends when the
        // parser reads again. Callers here test is_array first.
        dom::array list;
        if (e.get_array().get(list) != simdjson::SUCCESS) return {};
        return list;
    }

    // simdjson gives 5 as INT64 and a number past the signed range as UINT64; 5.0 is a DOUBLE and
    // no integer.
    static bool IsInteger(dom::element e) { return e.type() == dom::element_type::INT64 || e.type() == dom::element_type::UINT64; }

    static bool IsNumber(dom::element e) { return IsInteger(e) || e.type() == dom::element_type::DOUBLE; }

    // Chooses the check by T at compile time. Each branch returns on a value that fits, and one
    // that does not falls through to the warning at the end.
    template <class T>
    T Get(dom::element object, const char* key, T fallback, const std::string& where) {
        const auto value = Member(object, key);
        if (!value || value->is_null()) return fallback;
        if constexpr (std::is_same_v<T, bool>) {
            if (value->is_bool()) return value->get_bool().value_unsafe();
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (value->is_string()) return std::string(value->get_string().value_unsafe());
        } else if constexpr (std::is_integral_v<T>) {
            int64_t v = 0;
            // Held to the limits of T and not wrapped: 5000000000 read as an int gives 2147483647,
            // while 3.5 takes the fallback.
            if (IsInteger(*value)) {
                // Past the 64-bit range a count is as large as it gets.
                if (value->get_int64().get(v) != simdjson::SUCCESS) v = std::numeric_limits<int64_t>::max();
                return static_cast<T>(std::clamp<int64_t>(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
            }
        } else {
            if (IsNumber(*value)) return static_cast<T>(value->get_double().value_unsafe());
        }
        Warn(where + ": \"" + key + "\" has the wrong type and was ignored");
        return fallback;
    }

    std::optional<Vec3> GetVec3(dom::element object, const char* key, const std::string& where) {
        const auto value = Member(object, key);
        if (!value) return std::nullopt;
        dom::array list;
        // Exactly three numbers or nothing: one bad entry drops the whole vector, never part of
        // it.
        bool ok = value->get_array().get(list) == simdjson::SUCCESS && list.size() == 3;
        float v[3] = {0, 0, 0};
        if (ok) {
            size_t i = 0;
            for (dom::element e : list) {
                if (!IsNumber(e))
                    ok = false;
                else
                    v[i] = static_cast<float>(e.get_double().value_unsafe());
                ++i;
            }
        }
        if (!ok) {
            Warn(where + ": \"" + key + "\" is not three numbers and was ignored");
            return std::nullopt;
        }
        return Vec3(v[0], v[1], v[2]);
    }

    // Adds one collider to node, or warns and adds none. node.mesh must be set already when the
    // shape is a mesh, which is why ReadNode reads the mesh before the extras.
    void ReadCollider(dom::element c, AssetPackage::Data::Node& node, const std::string& where) {
        if (!c.is_object()) {
            Warn(where + ": a collider that is not an object was ignored");
            return;
        }
        ColliderDef def;
        const std::string shape = Get<std::string>(c, "shape", "box", where);
        if (shape == "box")
            def.shape = ColliderShape::Box;
        else if (shape == "sphere")
            def.shape = ColliderShape::Sphere;
        else if (shape == "mesh")
            def.shape = ColliderShape::Mesh;
        else {
            Warn(where + ": unknown collider shape \"" + shape + "\" was ignored");
            return;
        }
        // The centre is a place and is mirrored like the vertices; the size holds lengths, which
        // mirroring does not change.
        if (auto v = GetVec3(c, "center", where)) def.center = gltf::Mirror(*v);
        if (auto v = GetVec3(c, "size", where)) def.size = *v;
        def.radius = Get<float>(c, "radius", def.radius, where);
        def.isTrigger = Get<bool>(c, "isTrigger", false, where);
        if (def.shape == ColliderShape::Mesh) {
            if (!node.mesh) {
                Warn(where + ": a mesh collider on a node without a mesh was ignored");
                return;
            }
            def.mesh = node.mesh;
        }
        node.colliders.push_back(std::move(def));
    }

    void ReadExtras(int index, AssetPackage::Data::Node& node) {
        const gltf::Extras& found = model.nodes[static_cast<size_t>(index)].extras;
        if (!found || found->is_null()) return;
        const dom::element extras = *found;
        const std::string where = "node '" + node.name + "'";
        if (!extras.is_object()) {
            Warn(where + ": extras that are not an object were ignored");
            return;
        }
        node.active = Get<bool>(extras, "active", true, where);
        node.tag = Get<std::string>(extras, "tag", node.tag, where);
        if (node.tag.empty()) node.tag = "Untagged";
        // Held to 0 through 31: 40 becomes 31 and -3 becomes 0.
        node.layer = std::clamp(Get<int>(extras, "layer", 0, where), 0, 31);
        if (auto colliders = Member(extras, "colliders")) {
            if (colliders->is_array())
                for (dom::element c : ArrayOf(*colliders)) ReadCollider(c, node, where);
            else
                Warn(where + ": \"colliders\" is not a list and was ignored");
        }
        // The single form adds to the list, so a node with both keys gets the colliders of both.
        if (auto collider = Member(extras, "collider")) ReadCollider(*collider, node, where);
        if (auto it = Member(extras, "audioSource"); it && it->is_object()) {
            PackageAudioSource a;
            a.clip = Get<std::string>(*it, "clip", "", where);
            a.loop = Get<bool>(*it, "loop", false, where);
            a.volume = Get<float>(*it, "volume", 1.0f, where);
            a.playOnAwake = Get<bool>(*it, "playOnAwake", true, where);
            node.audio = a;
        }
        if (auto it = Member(extras, "animation"); it && it->is_object()) {
            AnimationDef def;
            def.defaultClip = Get<std::string>(*it, "defaultClip", "", where);
            def.playAutomatically = Get<bool>(*it, "playAutomatically", true, where);
            std::vector<std::string> names;
            if (auto clips = Member(*it, "clips"); clips && clips->is_array())
                for (dom::element n : ArrayOf(*clips))
                    if (n.is_string()) names.emplace_back(n.get_string().value_unsafe());
            // The default clip is asked for even if the list leaves it out: a list of Open with
            // the default Idle asks for Open and Idle.
            if (!def.defaultClip.empty() && std::find(names.begin(), names.end(), def.defaultClip) == names.end())
                names.push_back(def.defaultClip);
            // Names are put down now and turned into clips by AttachAnimations, since binding a
            // clip needs the nodes below this one, which are not read yet.
            for (const std::string& n : names) claimed.insert(n);
            requestedClips[index] = names;
            node.animation = std::move(def);
        }
        if (auto it = Member(extras, "animator"); it && it->is_object()) {
            AnimatorDef def;
            if (auto bools = Member(*it, "bools"); bools && bools->is_array())
                for (dom::element b : ArrayOf(*bools)) {
                    if (!b.is_object()) continue;
                    def.bools.push_back(AnimatorBool{Get<std::string>(b, "name", "", where), Get<bool>(b, "default", false, where),
                                                     Get<std::string>(b, "clipWhenTrue", "", where),
                                                     Get<std::string>(b, "clipWhenFalse", "", where)});
                }
            node.animator = std::move(def);
        }
        if (auto it = Member(extras, "body"); it && it->is_object()) {
            RigidbodyDef def;
            def.useGravity = Get<bool>(*it, "useGravity", true, where);
            def.isKinematic = Get<bool>(*it, "isKinematic", false, where);
            def.mass = Get<float>(*it, "mass", 1.0f, where);
            node.body = def;
        }
    }

    // ---- nodes ----

    Result<void> ReadNode(int index, int parent) {
        // Reads a node and then what lies below it. An index from the file may be anything, so it
        // is tested before it is used.
        if (index < 0 || index >= static_cast<int>(model.nodes.size()))
            return MakeError("node " + std::to_string(index) + " does not exist");
        // Also ends a cycle: if node 3 lists node 5 and 5 lists 3, the second visit to 3 finds its
        // parent set and refuses the package.
        if (parentOf[static_cast<size_t>(index)] != -2)
            return MakeError("node " + std::to_string(index) + " appears twice in the hierarchy");
        // Set before the children are read; setting it afterwards would let a cycle recurse
        // without end.
        parentOf[static_cast<size_t>(index)] = parent;
        const gltf::Node& source = model.nodes[static_cast<size_t>(index)];
        AssetPackage::Data::Node& node = data.nodes[static_cast<size_t>(index)];
        node.name = source.name.empty() ? "Node" + std::to_string(index) : std::string(source.name);

        Vec3 t(0.0f), s(1.0f);
        Quat r(1, 0, 0, 0);
        if (source.matrix) {
            // The file stores the matrix column by column, as glm does, so place 13 is column 3,
            // row 1, the y of the translation.
            Mat4 m;
            for (int c = 0; c < 4; ++c)
                for (int k = 0; k < 4; ++k) m[c][k] = static_cast<float>((*source.matrix)[static_cast<size_t>(c * 4 + k)]);
            // decompose needs somewhere to put these; a node holds no skew or perspective, so they
            // are dropped.
            Vec3 skew;
            Vec4 perspective;
            if (!glm::decompose(m, s, r, t, skew, perspective)) Warn("node '" + node.name + "': its matrix could not be read");
        } else {
            if (const auto& v = source.translation)
                t = Vec3(static_cast<float>((*v)[0]), static_cast<float>((*v)[1]), static_cast<float>((*v)[2]));
            // glTF orders a rotation x, y, z, w while the Quat constructor takes w first, hence
            // index 3 in front.
            if (const auto& v = source.rotation)
                r = glm::normalize(Quat(static_cast<float>((*v)[3]), static_cast<float>((*v)[0]), static_cast<float>((*v)[1]),
                                        static_cast<float>((*v)[2])));
            if (const auto& v = source.scale)
                s = Vec3(static_cast<float>((*v)[0]), static_cast<float>((*v)[1]), static_cast<float>((*v)[2]));
        }
        // Mirrored as the vertices are, so meshes and nodes stay in line. Scale has no direction
        // and stays as it is.
        node.position = gltf::Mirror(t);
        node.rotation = gltf::Mirror(r);
        node.scale = s;
        if (source.mesh >= 0) {
            auto mesh = MeshOf(source.mesh);
            ORVEX_TRY(mesh);
            node.mesh = mesh.Value();
        }
        ReadExtras(index, node);
        for (int child : source.children) {
            ORVEX_TRY(ReadNode(child, index));
            // Added through the index once the child has been read in full, in file order, which
            // is the order Build creates them in.
            data.nodes[static_cast<size_t>(index)].children.push_back(child);
        }
        return {};
    }

    // ---- animations ----

    Result<void> ReadAnimations() {
        // Turns the channels of each animation into mirrored curves grouped by node. A channel
        // that cannot be used is skipped with a warning, but a missing sampler or broken accessor
        // refuses the package.
        for (size_t i = 0; i < model.animations.size(); ++i) {
            const gltf::Animation& a = model.animations[i];
            RawAnimation raw;
            raw.name = a.name.empty() ? "Animation" + std::to_string(i) : std::string(a.name);
            if (a.extras && a.extras->is_object()) {
                const std::string mode = Get<std::string>(*a.extras, "wrapMode", "once", "animation '" + raw.name + "'");
                if (auto m = ParseWrapMode(mode))
                    raw.wrapMode = *m;
                else
                    Warn("animation '" + raw.name + "': unknown wrap mode \"" + mode + "\"");
            }
            for (const gltf::AnimationChannel& ch : a.channels) {
                const std::string where = "animation '" + raw.name + "'";
                if (ch.targetNode < 0 || ch.targetNode >= static_cast<int>(model.nodes.size())) {
                    Warn(where + ": a channel without a target was skipped");
                    continue;
                }
                if (ch.sampler < 0 || ch.sampler >= static_cast<int>(a.samplers.size()))
                    return MakeError(where + ": a channel names a missing sampler");
                const gltf::AnimationSampler& sampler = a.samplers[static_cast<size_t>(ch.sampler)];
                Interpolation interpolation = Interpolation::Linear;
                if (sampler.interpolation == "STEP")
                    interpolation = Interpolation::Step;
                else if (sampler.interpolation == "CUBICSPLINE")
                    interpolation = Interpolation::CubicSpline;
                const bool isRotation = ch.targetPath == "rotation";
                // Tested before the accessors are read, so a channel for something else, such as
                // morph weights, is not judged by its data.
                if (!isRotation && ch.targetPath != "translation" && ch.targetPath != "scale") {
                    Warn(where + ": a \"" + std::string(ch.targetPath) + "\" channel was skipped");
                    continue;
                }
                auto times = ReadFloats(sampler.input, gltf::ElementType::Scalar);
                ORVEX_TRY(times);
                auto values = ReadFloats(sampler.output, isRotation ? gltf::ElementType::Vec4 : gltf::ElementType::Vec3);
                ORVEX_TRY(values);
                const size_t keys = times.Value().size();
                // A cubic spline stores three values per key: the tangent coming in, the value and
                // the tangent going out. A rotation with 5 such keys therefore needs 5 * 3 * 4 =
                // 60 floats.
                const size_t per = interpolation == Interpolation::CubicSpline ? 3 : 1;
                const size_t width = isRotation ? 4 : 3;
                if (keys == 0 || values.Value().size() != keys * per * width) {
                    Warn(where + ": a channel whose keys and values do not match was skipped");
                    continue;
                }
                // Equal neighbouring times pass; a time lower than the one before it does not.
                if (!std::is_sorted(times.Value().begin(), times.Value().end())) {
                    Warn(where + ": a channel whose times go backwards was skipped");
                    continue;
                }
                // Channels of one node collect in one entry; a second channel for the same
                // property replaces the first.
                NodeCurves& curves = raw.byNode[ch.targetNode];
                const std::vector<float>& v = values.Value();
                if (isRotation) {
                    QuatCurve c{interpolation, times.Value(), {}};
                    // Runs over tangents as well as values, since both must be in the engine's
                    // space. The file's order is x, y, z, w.
                    for (size_t k = 0; k < keys * per; ++k)
                        c.values.push_back(gltf::Mirror(Quat(v[k * 4 + 3], v[k * 4], v[k * 4 + 1], v[k * 4 + 2])));
                    curves.rotation = std::move(c);
                } else {
                    Vec3Curve c{interpolation, times.Value(), {}};
                    const bool translation = ch.targetPath == "translation";
                    for (size_t k = 0; k < keys * per; ++k) {
                        const Vec3 value(v[k * 3], v[k * 3 + 1], v[k * 3 + 2]);
                        c.values.push_back(translation ? gltf::Mirror(value) : value);
                    }
                    if (translation)
                        curves.position = std::move(c);
                    else
                        curves.scale = std::move(c);
                }
            }
            data.clipNames.push_back(raw.name);
            animations.push_back(std::move(raw));
        }
        return {};
    }

    // Child names from `root` down to `node`, or nothing when node is not root or below it.
    std::optional<std::string> PathBelow(int root, int node) const {
        std::vector<std::string> names;
        // Climbs from node to root. Passing a template gives -1 and a node outside the scene gives
        // -2, so both end with nothing. With root Chest, a node Lid under Hinge gives Hinge/Lid,
        // and Chest itself gives an empty path.
        for (int n = node; n != root; n = parentOf[static_cast<size_t>(n)]) {
            if (n < 0) return std::nullopt;
            names.push_back(data.nodes[static_cast<size_t>(n)].name);
        }
        std::string path;
        for (auto it = names.rbegin(); it != names.rend(); ++it) path += (path.empty() ? "" : "/") + *it;
        return path;
    }

    // Makes a copy of a raw animation for one object, with paths relative to it. root may be any
    // node in the scene, not just a template, and the same animation gives a separate clip for
    // each object that plays it.
    std::shared_ptr<const AnimationClip> ClipFor(int root, const RawAnimation& raw) {
        auto clip = std::make_shared<AnimationClip>();
        clip->name = raw.name;
        clip->wrapMode = raw.wrapMode;
        // A clip shared by several objects (every chest's lid in one "OpenAnimation") keeps, for each
        // object, the channels below it; only a clip with nothing below the object is worth a warning.
        std::string firstSkipped;
        for (const auto& [node, curves] : raw.byNode) {
            if (parentOf[static_cast<size_t>(node)] == -2) continue;  // not in the scene
            auto path = PathBelow(root, node);
            if (!path) {
                if (firstSkipped.empty()) firstSkipped = data.nodes[static_cast<size_t>(node)].name;
                continue;
            }
            NodeCurves c = curves;
            c.path = *path;
            clip->curves.push_back(std::move(c));
        }
        if (clip->curves.empty() && !firstSkipped.empty())
            Warn("animation '" + raw.name + "' moves '" + firstSkipped + "', which is not below '" +
                 data.nodes[static_cast<size_t>(root)].name + "'; nothing of it was kept");
        clip->length = clip->ComputeLength();
        return clip;
    }

    // The node must be in the scene: one marked -2 would be returned as its own template.
    int TemplateOf(int node) const {
        int n = node;
        while (parentOf[static_cast<size_t>(n)] >= 0) n = parentOf[static_cast<size_t>(n)];
        return n;
    }

    // Two passes: first the clips that nodes asked for by name, then the animations no node asked
    // for. The pointers from find stay valid because animations no longer grows.
    Result<void> AttachAnimations() {
        auto find = [&](const std::string& name) -> const RawAnimation* {
            for (const RawAnimation& a : animations)
                if (a.name == name) return &a;
            return nullptr;
        };
        for (auto& [node, names] : requestedClips) {
            if (parentOf[static_cast<size_t>(node)] == -2) continue;
            AnimationDef& def = *data.nodes[static_cast<size_t>(node)].animation;
            for (const std::string& name : names) {
                const RawAnimation* raw = find(name);
                if (!raw) {
                    Warn("node '" + data.nodes[static_cast<size_t>(node)].name + "': animation '" + name + "' is not in the package");
                    continue;
                }
                def.clips.push_back(ClipFor(node, *raw));
            }
        }
        // Animations no node asked for play on the template they move (created if needed).
        for (const RawAnimation& raw : animations) {
            if (claimed.count(raw.name)) continue;
            std::set<int> owners;
            for (const auto& [node, curves] : raw.byNode)
                if (parentOf[static_cast<size_t>(node)] != -2) owners.insert(TemplateOf(node));
            // No owner means it moves nothing in the scene, which passes without a word; two or
            // more leave no single object to play it, so that gets a warning.
            if (owners.size() != 1) {
                if (owners.size() > 1) Warn("animation '" + raw.name + "' moves several templates and was not attached");
                continue;
            }
            AssetPackage::Data::Node& owner = data.nodes[static_cast<size_t>(*owners.begin())];
            if (!owner.animation) owner.animation = AnimationDef{};
            // The first unclaimed animation becomes the default if the extras named none; later
            // ones are added beside it.
            if (owner.animation->defaultClip.empty()) owner.animation->defaultClip = raw.name;
            owner.animation->clips.push_back(ClipFor(*owners.begin(), raw));
        }
        return {};
    }

    // ---- sounds ----

    Result<void> ReadSounds() {
        // Sounds are listed in the extras of the file, not in a part of glTF's own. A package
        // without the list has no sounds, but a malformed entry refuses it.
        if (!model.extras || !model.extras->is_object()) return {};
        const auto clips = Member(*model.extras, "audioClips");
        if (!clips) return {};
        if (!clips->is_array()) return MakeError("\"audioClips\" is not a list");
        for (dom::element entry : ArrayOf(*clips)) {
            const auto name = entry.is_object() ? Member(entry, "name") : std::nullopt;
            const auto view = entry.is_object() ? Member(entry, "bufferView") : std::nullopt;
            const auto uri = entry.is_object() ? Member(entry, "uri") : std::nullopt;
            if (!name || !name->is_string() || !((view && IsInteger(*view)) || (uri && uri->is_string())))
                return MakeError("an entry of \"audioClips\" lacks its name, buffer view or data URI");
            const std::string clipName(name->get_string().value_unsafe());
            std::vector<uint8_t> bytes;
            if (view) {
                int64_t viewIndex = -1;
                // A number too large for int becomes -1, which ViewBytes refuses; cast directly,
                // 4294967296 would turn into view 0.
                if (view->get_int64().get(viewIndex) != simdjson::SUCCESS || viewIndex > std::numeric_limits<int>::max()) viewIndex = -1;
                auto inView = ViewBytes(static_cast<int>(std::max<int64_t>(viewIndex, -1)));
                ORVEX_TRY(inView);
                // Copied, since the clip may outlive the bytes the package was opened from.
                bytes.assign(inView->begin(), inView->end());
            } else {
                // A sound in a data URI of the extras survives tools that rewrite the file's buffers.
                const std::string_view text = uri->get_string().value_unsafe();
                if (text.substr(0, 5) != "data:")
                    return MakeError("sound '" + clipName + "' names the outside file '" + std::string(text) +
                                     "'; sounds must be inside the package");
                auto decoded = gltf::DecodeDataUri(text);
                if (!decoded) return MakeError("sound '" + clipName + "': its data URI cannot be read");
                bytes = std::move(*decoded);
            }
            // Decoded when first played: opening a package with long sounds stays quick.
            auto clip = DeferMp3(std::move(bytes), clipName);
            if (!clip) return MakeError("sound '" + clipName + "': " + clip.ErrorMessage());
            // A later entry with the same name replaces the earlier one.
            data.sounds[clipName] = clip.Value();
        }
        return {};
    }
};

}  // namespace

// ---- AssetPackage ----

AssetPackage::AssetPackage(std::unique_ptr<Data> d) : data(std::move(d)) {}
// Defined here, where Data is complete, as the unique_ptr needs the full type to delete it.
AssetPackage::~AssetPackage() = default;

const std::vector<std::string>& AssetPackage::Templates() const { return data->templateNames; }

std::optional<size_t> AssetPackage::FindTemplate(const std::string& name) const {
    for (size_t i = 0; i < data->templateNames.size(); ++i)
        if (data->templateNames[i] == name) return i;
    return std::nullopt;
}

std::vector<std::string> AssetPackage::ClipNames() const { return data->clipNames; }

// Looks in the package alone and gives null for an unknown name; Build then turns to the caller's
// resolver.
std::shared_ptr<const AudioClip> AssetPackage::FindAudioClip(const std::string& name) const {
    auto it = data->sounds.find(name);
    return it == data->sounds.end() ? nullptr : it->second;
}

const std::vector<std::string>& AssetPackage::Warnings() const { return data->warnings; }

namespace {

// Fills an existing object from a node, then creates and fills its children, depth first. The
// object's name and active flag are not its concern: Instantiate sets them for the root, and the
// loop below for children.
void Build(const AssetPackage::Data& data, const AssetPackage& package, int index, Object& object, const InstantiateOptions& options) {
    const AssetPackage::Data::Node& n = data.nodes[static_cast<size_t>(index)];
    object.tag = n.tag;
    object.layer = n.layer;
    object.SetLocalPosition(n.position);
    object.SetLocalRotation(n.rotation);
    object.SetLocalScale(n.scale);
    if (n.mesh) object.AddComponent<MeshRenderer>(MeshRendererDef{.mesh = n.mesh});
    for (const ColliderDef& c : n.colliders) object.AddComponent<Collider>(c);
    if (n.body) object.AddComponent<Rigidbody>(*n.body);
    if (n.animation) object.AddComponent<Animation>(*n.animation);
    if (n.animator) object.AddComponent<Animator>(*n.animator);
    if (n.audio) {
        std::shared_ptr<const AudioClip> clip = package.FindAudioClip(n.audio->clip);
        // The package's own sound comes first, and the resolver is asked only for a name it does
        // not have.
        if (!clip && !n.audio->clip.empty() && options.resolveClip) clip = options.resolveClip(n.audio->clip);
        if (!clip && !n.audio->clip.empty())
            object.GetEngine().GetLog().Warning("Asset package: sound '" + n.audio->clip + "' of '" + n.name + "' was not found");
        // Added even without a clip, so the object keeps its source and settings.
        object.AddComponent<AudioSource>(
            AudioSourceDef{.clip = clip, .loop = n.audio->loop, .volume = n.audio->volume, .playOnAwake = n.audio->playOnAwake});
    }
    for (int child : n.children) {
        Object* c = object.GetEngine().CreateObject(data.nodes[static_cast<size_t>(child)].name, &object);
        // The child's flag is set before its components are added. The root is still inactive
        // then, so an active child does not start early.
        c->SetActive(data.nodes[static_cast<size_t>(child)].active);
        Build(data, package, child, *c, options);
    }
}

}  // namespace

Object* AssetPackage::Instantiate(Engine& engine, size_t templateIndex, const InstantiateOptions& options) const {
    if (templateIndex >= data->roots.size()) {
        engine.GetLog().Error("Asset package: no template " + std::to_string(templateIndex));
        return nullptr;
    }
    const int root = data->roots[templateIndex];
    const Data::Node& n = data->nodes[static_cast<size_t>(root)];
    Object* object = engine.CreateObject(n.name, options.parent);
    // Built while inactive, so that components wake once the whole copy exists.
    object->SetActive(false);
    Build(*data, *this, root, *object, options);
    // Active needs both the package's flag and the caller's option; either one can keep the copy
    // asleep.
    object->SetActive(n.active && options.active);
    return object;
}

Object* AssetPackage::Instantiate(Engine& engine, const std::string& templateName, const InstantiateOptions& options) const {
    auto index = FindTemplate(templateName);
    if (!index) {
        engine.GetLog().Error("Asset package: no template named '" + templateName + "'");
        return nullptr;
    }
    return Instantiate(engine, *index, options);
}

// ---- opening ----

Result<std::shared_ptr<const AssetPackage>> OpenAssetPackage(std::span<const uint8_t> bytes) {
    // The length is tested first, so that the comparison never reads past a short input.
    if (bytes.size() < 20 || std::memcmp(bytes.data(), "glTF", 4) != 0) return MakeError("not an asset package (not a glTF binary file)");
    // One parser per thread, kept between packages: its buffers are made once. They take about
    // fifteen times the JSON's size, so those of an unusually large package are let go.
    constexpr size_t KEEP_PARSER_CAPACITY = 512 * 1024;
    // The document's JSON elements point into this parser, so model must not be used after the
    // next parse on this thread; the Reader therefore copies what it keeps.
    thread_local dom::parser parser;
    // Its destructor runs on every way out. It is declared before model and so destroyed after it,
    // which lets the parser go when no element refers to it any more.
    struct Trim {
        ~Trim() {
            if (parser.capacity() > KEEP_PARSER_CAPACITY) parser = dom::parser();
        }
    } trim;
    gltf::Document model;
    auto data = std::make_unique<AssetPackage::Data>();
    Result<void> read;
    try {
        read = gltf::ReadGlb(parser, bytes, model);
        if (read) read = Reader(model, *data).Read();
    } catch (const std::exception& e) {  // out of memory on a package too large for the device
        return MakeError(std::string("broken asset package: ") + e.what());
    }
    // Tested before the general message, because a required extension explains the failure better
    // than the error it led to.
    if (!read && !model.unreadableExtension.empty())
        return MakeError("unreadable asset package: it requires the glTF extension \"" + std::string(model.unreadableExtension) +
                         "\", which this module does not read");
    if (!read) return MakeError("broken asset package: " + read.ErrorMessage());
    return std::shared_ptr<const AssetPackage>(std::make_shared<AssetPackage>(std::move(data)));
}

// bytes lives until the call returns, which is enough: the package holds decoded pictures and
// copied sounds, not views of the file.
Result<std::shared_ptr<const AssetPackage>> OpenAssetPackage(const std::filesystem::path& path) {
    auto bytes = io::ReadAllBytes(path.string());
    if (!bytes) return MakeError("asset package: " + bytes.ErrorMessage());
    return OpenAssetPackage(std::span<const uint8_t>(bytes.Value()));
}

}  // namespace engine
