// Writing asset packages: the nodes, meshes, textures, clips and sounds described in code become
// one glTF binary file that the package reader (and any glTF viewer) opens.

#include <stb/stb_image_write.h>

#include <cstring>
#include <map>
#include <sstream>

#include "engine/assets/Assets.h"
#include "engine/assets/GltfConvert.h"
#include "engine/assets/GltfDocument.h"
#include "engine/io/Io.h"

namespace engine {

using nlohmann::json;

namespace {

json Vec3Json(const Vec3& v) { return json::array({v.x, v.y, v.z}); }

// There is no default case, so a compiler can warn about a shape that has no name here; the last
// return serves values outside the enum.
const char* ShapeName(ColliderShape s) {
    switch (s) {
        case ColliderShape::Box: return "box";
        case ColliderShape::Sphere: return "sphere";
        case ColliderShape::Mesh: return "mesh";
    }
    return "box";
}

// These are glTF's own spellings and go into the sampler unchanged.
const char* InterpolationName(Interpolation i) {
    switch (i) {
        case Interpolation::Linear: return "LINEAR";
        case Interpolation::Step: return "STEP";
        case Interpolation::CubicSpline: return "CUBICSPLINE";
    }
    return "LINEAR";
}

// Gathers the model of one package. Binary data all goes into buffer 0, and the methods append to
// the model and return the index of what they added or found. After an error the model may hold
// pieces that nothing refers to, so it has to be dropped, as ToGlb does by returning.
class Writer {
public:
    tinygltf::Model model;

    Writer() {
        model.asset.version = "2.0";
        model.asset.generator = "Orvex package builder";
        // AddView writes to buffer 0 without checking that it exists.
        model.buffers.emplace_back();
    }

    int AddView(const void* bytes, size_t size, int target = 0) {
        // Zeros are added first so that each view starts at a multiple of four, as floats and
        // 32-bit indices need, even after a PNG of odd length: 13 bytes grow to 16 and the view
        // starts there. The padding belongs to no view.
        std::vector<unsigned char>& bin = model.buffers[0].data;
        while (bin.size() % 4) bin.push_back(0);
        tinygltf::BufferView view;
        view.buffer = 0;
        // Must be read after the padding and before the new bytes go in, or the view would start
        // at the wrong place.
        view.byteOffset = bin.size();
        view.byteLength = size;
        view.target = target;
        const auto* p = static_cast<const unsigned char*>(bytes);
        bin.insert(bin.end(), p, p + size);
        model.bufferViews.push_back(view);
        return static_cast<int>(model.bufferViews.size()) - 1;
    }

    // `values` is flat and its size must be a multiple of `components`: 12 floats with 3
    // components are 4 elements. glTF demands the range for positions and for key times, so those
    // callers ask for it.
    int AddFloats(const std::vector<float>& values, int type, int components, bool withRange, int target = 0) {
        tinygltf::Accessor a;
        a.bufferView = AddView(values.data(), values.size() * sizeof(float), target);
        a.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
        a.type = type;
        a.count = values.size() / static_cast<size_t>(components);
        // Without elements the range is left out, as its inverted starting values would otherwise
        // be written.
        if (withRange && a.count > 0) {
            a.minValues.assign(static_cast<size_t>(components), std::numeric_limits<double>::max());
            a.maxValues.assign(static_cast<size_t>(components), std::numeric_limits<double>::lowest());
            for (size_t i = 0; i < a.count; ++i)
                for (int c = 0; c < components; ++c) {
                    // Widening a float to double is exact, so the range matches the stored values.
                    const double v = values[i * static_cast<size_t>(components) + static_cast<size_t>(c)];
                    a.minValues[static_cast<size_t>(c)] = std::min(a.minValues[static_cast<size_t>(c)], v);
                    a.maxValues[static_cast<size_t>(c)] = std::max(a.maxValues[static_cast<size_t>(c)], v);
                }
        }
        model.accessors.push_back(a);
        return static_cast<int>(model.accessors.size()) - 1;
    }

    Result<int> TextureIndex(const std::shared_ptr<const Texture>& texture) {
        // The lookup goes by address: nodes and parts sharing one texture object share one
        // picture, while two objects with equal pixels are stored twice. The pointer must not be
        // null.
        auto it = textures.find(texture.get());
        if (it != textures.end()) return it->second;
        // The encoder reads width * height * 4 bytes, so a 2 x 2 texture must hold exactly 16. The
        // signs are tested first because a negative size would become huge in the cast.
        if (texture->width <= 0 || texture->height <= 0 ||
            texture->rgba.size() != static_cast<size_t>(texture->width) * static_cast<size_t>(texture->height) * 4)
            return MakeError("texture '" + texture->name + "' has no pixels");
        std::vector<unsigned char> png;
        // The encoder takes a plain function pointer, so the lambda can't capture and receives the
        // vector through `context`. It appends, and so works however many pieces the data comes
        // in.
        auto sink = [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<unsigned char>*>(context);
            const auto* p = static_cast<const unsigned char*>(data);
            out->insert(out->end(), p, p + size);
        };
        if (!stbi_write_png_to_func(sink, &png, texture->width, texture->height, 4, texture->rgba.data(), texture->width * 4))
            return MakeError("texture '" + texture->name + "' could not be encoded");
        tinygltf::Image image;
        image.name = texture->name;
        image.mimeType = "image/png";
        image.bufferView = AddView(png.data(), png.size());
        model.images.push_back(image);
        tinygltf::Texture t;
        t.source = static_cast<int>(model.images.size()) - 1;
        model.textures.push_back(t);
        const int index = static_cast<int>(model.textures.size()) - 1;
        // Recorded only after success. The stored index is the texture's, not the image's.
        textures[texture.get()] = index;
        return index;
    }

    // Adds a new material on each call, even for equal ones; only the texture behind it is shared.
    Result<int> MaterialIndex(const Material& m) {
        tinygltf::Material out;
        out.name = m.name;
        out.pbrMetallicRoughness.baseColorFactor = {m.baseColor.r, m.baseColor.g, m.baseColor.b, m.baseColor.a};
        // glTF takes a missing metallic factor as 1, which would make other viewers show the
        // surface as metal.
        out.pbrMetallicRoughness.metallicFactor = 0.0;
        out.pbrMetallicRoughness.roughnessFactor = 1.0;
        // glTF's default mode is opaque and ignores alpha. Only the alpha of the base colour
        // decides here, not that of the texture's pixels.
        if (m.baseColor.a < 1.0f) out.alphaMode = "BLEND";
        if (m.baseColorTexture) {
            auto index = TextureIndex(m.baseColorTexture);
            ORVEX_TRY(index);
            out.pbrMetallicRoughness.baseColorTexture.index = index.Value();
        }
        model.materials.push_back(out);
        return static_cast<int>(model.materials.size()) - 1;
    }

    // Stores the vertices once and makes one primitive for each part that has indices; the
    // primitives share the vertex accessors and differ in indices and material. The mesh must not
    // be null.
    Result<int> MeshIndex(const std::shared_ptr<const Mesh>& mesh) {
        auto it = meshes.find(mesh.get());
        if (it != meshes.end()) return it->second;
        const std::string what = "mesh '" + mesh->name + "'";
        if (mesh->positions.empty() || mesh->indices.size() < 3) return MakeError(what + " has no triangles");
        // Checks all indices, even those outside any part, before anything is added to the model.
        for (uint32_t i : mesh->indices)
            if (i >= mesh->positions.size()) return MakeError(what + ": an index points past its vertices");
        std::vector<float> positions, normals, uvs;
        for (const Vec3& p : mesh->positions) {
            const Vec3 m = gltf::Mirror(p);
            positions.insert(positions.end(), {m.x, m.y, m.z});
        }
        const int positionAccessor = AddFloats(positions, TINYGLTF_TYPE_VEC3, 3, true, TINYGLTF_TARGET_ARRAY_BUFFER);
        int normalAccessor = -1, uvAccessor = -1;
        // Normals are optional: when their count doesn't match, the accessor stays -1 and the
        // attribute is left out rather than reported. The uvs below follow the same rule.
        if (mesh->normals.size() == mesh->positions.size()) {
            for (const Vec3& n : mesh->normals) {
                const Vec3 m = gltf::Mirror(n);
                normals.insert(normals.end(), {m.x, m.y, m.z});
            }
            normalAccessor = AddFloats(normals, TINYGLTF_TYPE_VEC3, 3, false, TINYGLTF_TARGET_ARRAY_BUFFER);
        }
        if (mesh->uvs.size() == mesh->positions.size()) {
            for (const Vec2& uv : mesh->uvs) uvs.insert(uvs.end(), {uv.x, uv.y});
            uvAccessor = AddFloats(uvs, TINYGLTF_TYPE_VEC2, 2, false, TINYGLTF_TARGET_ARRAY_BUFFER);
        }
        // A copy, since the mesh is const and may need the default part added.
        std::vector<MeshPart> parts = mesh->parts;
        if (parts.empty()) parts.push_back(MeshPart{0, static_cast<uint32_t>(mesh->indices.size()), Material{}});
        tinygltf::Mesh out;
        out.name = mesh->name;
        for (const MeshPart& part : parts) {
            // Comparing with the remainder avoids first + count, which could overflow 32 bits, and
            // the first test keeps the subtraction from going below zero. With 12 indices, a part
            // at 6 with 6 passes, and one at 6 with 9 fails.
            if (part.firstIndex > mesh->indices.size() || part.indexCount > mesh->indices.size() - part.firstIndex ||
                part.indexCount % 3 != 0)
                return MakeError(what + ": a part lies outside its indices");
            // glTF doesn't allow an accessor without elements, so an empty part gets no primitive
            // and no material.
            if (part.indexCount == 0) continue;
            // Mirroring turns the winding over; swap two corners so the front stays in front.
            std::vector<uint32_t> indices(mesh->indices.begin() + part.firstIndex,
                                          mesh->indices.begin() + part.firstIndex + part.indexCount);
            for (size_t i = 0; i + 2 < indices.size(); i += 3) std::swap(indices[i + 1], indices[i + 2]);
            tinygltf::Accessor a;
            a.bufferView = AddView(indices.data(), indices.size() * sizeof(uint32_t), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
            a.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
            a.type = TINYGLTF_TYPE_SCALAR;
            a.count = indices.size();
            model.accessors.push_back(a);
            tinygltf::Primitive p;
            p.mode = TINYGLTF_MODE_TRIANGLES;
            p.indices = static_cast<int>(model.accessors.size()) - 1;
            p.attributes["POSITION"] = positionAccessor;
            if (normalAccessor >= 0) p.attributes["NORMAL"] = normalAccessor;
            if (uvAccessor >= 0) p.attributes["TEXCOORD_0"] = uvAccessor;
            auto material = MaterialIndex(part.material);
            ORVEX_TRY(material);
            p.material = material.Value();
            out.primitives.push_back(p);
        }
        model.meshes.push_back(out);
        const int index = static_cast<int>(model.meshes.size()) - 1;
        meshes[mesh.get()] = index;
        return index;
    }

private:
    // The keys are plain addresses and own nothing. The builder's nodes hold the meshes, and these
    // their textures, for as long as the Writer is in use.
    std::map<const Mesh*, int> meshes;
    std::map<const Texture*, int> textures;
};

// Active state, tag, layer and colliders are written only when they differ from the plain case, so
// a plain node gives an empty object and ToGlb can leave its extras out.
json NodeExtras(const PackageNode& n) {
    json extras = json::object();
    if (!n.active) extras["active"] = false;
    if (!n.tag.empty()) extras["tag"] = n.tag;
    if (n.layer != 0) extras["layer"] = n.layer;
    if (!n.colliders.empty()) {
        json list = json::array();
        for (const PackageCollider& c : n.colliders) {
            json o = {{"shape", ShapeName(c.shape)}, {"isTrigger", c.isTrigger}};
            // The centre is a position and is mirrored like the vertices; the size holds extents,
            // which mirroring doesn't change. A missing centre means zero.
            if (c.center != Vec3(0.0f)) o["center"] = Vec3Json(gltf::Mirror(c.center));
            if (c.shape == ColliderShape::Box) o["size"] = Vec3Json(c.size);
            if (c.shape == ColliderShape::Sphere) o["radius"] = c.radius;
            list.push_back(o);
        }
        extras["colliders"] = list;
    }
    if (n.audioSource)
        extras["audioSource"] = {{"clip", n.audioSource->clip},
                                 {"loop", n.audioSource->loop},
                                 {"volume", n.audioSource->volume},
                                 {"playOnAwake", n.audioSource->playOnAwake}};
    if (n.animation)
        extras["animation"] = {{"clips", n.animation->clips},
                               {"defaultClip", n.animation->defaultClip},
                               {"playAutomatically", n.animation->playAutomatically}};
    if (n.animator) {
        json bools = json::array();
        for (const AnimatorBool& b : n.animator->bools)
            bools.push_back(
                {{"name", b.name}, {"default", b.defaultValue}, {"clipWhenTrue", b.clipWhenTrue}, {"clipWhenFalse", b.clipWhenFalse}});
        extras["animator"] = {{"bools", bools}};
    }
    if (n.body) extras["body"] = {{"useGravity", n.body->useGravity}, {"isKinematic", n.body->isKinematic}, {"mass", n.body->mass}};
    return extras;
}

template <class Curve>
Result<void> CheckCurve(const Curve& c, const std::string& what) {
    // As in glTF, a cubic spline stores an incoming tangent, a value and an outgoing tangent for
    // each key, so 2 keys need 6 values. A curve without keys is refused too.
    const size_t per = c.interpolation == Interpolation::CubicSpline ? 3 : 1;
    if (c.times.empty() || c.values.size() != c.times.size() * per) return MakeError(what + ": the number of keys and values differ");
    // Equal neighbouring times are accepted; only a step backwards is an error.
    for (size_t i = 1; i < c.times.size(); ++i)
        if (c.times[i] < c.times[i - 1]) return MakeError(what + ": key times go backwards");
    return {};
}

}  // namespace

// The returned index is what later nodes give as their parent and channels as their node. Nothing
// is checked until ToGlb.
NodeIndex PackageBuilder::AddNode(PackageNode node) {
    nodes.push_back(std::move(node));
    return static_cast<NodeIndex>(nodes.size()) - 1;
}

void PackageBuilder::AddClip(PackageClip clip) { clips.push_back(std::move(clip)); }

// The bytes are not examined; ToGlb labels them as audio/mpeg whatever they hold.
void PackageBuilder::AddAudioClip(std::string name, std::vector<uint8_t> mp3) { sounds.emplace_back(std::move(name), std::move(mp3)); }

// Writes nodes with their meshes first, then clips, then sounds, and serialises at the end. It
// changes nothing in the builder, so it can be called again after more has been added, and the
// first error ends it without a result.
Result<std::vector<uint8_t>> PackageBuilder::ToGlb() const {
    Writer w;
    tinygltf::Scene scene;
    scene.name = "Scene";
    // Sized once so that `out` stays valid through the loop, and so that node indices in the file
    // equal the builder's, which channels rely on.
    w.model.nodes.resize(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        const PackageNode& n = nodes[i];
        // Requiring an earlier parent rules out cycles and self-parenting: node 2 may name node 0
        // or 1. NO_NODE has to be let through before the range test.
        if (n.parent != NO_NODE && (n.parent < 0 || static_cast<size_t>(n.parent) >= i))
            return MakeError("node '" + n.name + "': its parent must be added before it");
        tinygltf::Node& out = w.model.nodes[i];
        out.name = n.name;
        // Values equal to glTF's defaults are left out, here and for rotation and scale.
        if (n.position != Vec3(0.0f)) {
            const Vec3 t = gltf::Mirror(n.position);
            out.translation = {t.x, t.y, t.z};
        }
        // glTF wants unit quaternions, so the length is corrected first. The constructor in the
        // next line takes w first, whereas glTF stores it last.
        const Quat r = gltf::Mirror(glm::normalize(n.rotation));
        if (r != Quat(1, 0, 0, 0)) out.rotation = {r.x, r.y, r.z, r.w};
        // Factors along the axes are the same in a mirrored space, so the scale is written
        // unchanged.
        if (n.scale != Vec3(1.0f)) out.scale = {n.scale.x, n.scale.y, n.scale.z};
        if (n.mesh) {
            auto mesh = w.MeshIndex(n.mesh);
            if (!mesh) return MakeError("node '" + n.name + "': " + mesh.ErrorMessage());
            out.mesh = mesh.Value();
        }
        // A mesh collider's extras carry no geometry, only the shape's name, so the node itself
        // has to supply the mesh.
        for (const PackageCollider& c : n.colliders)
            if (c.shape == ColliderShape::Mesh && !n.mesh) return MakeError("node '" + n.name + "': a mesh collider needs the node's mesh");
        const json extras = NodeExtras(n);
        if (!extras.empty()) out.extras = gltf::FromJson(extras);
        // The builder links child to parent, glTF parent to child. Children keep the order in
        // which they were added.
        if (n.parent == NO_NODE)
            scene.nodes.push_back(static_cast<int>(i));
        else
            w.model.nodes[static_cast<size_t>(n.parent)].children.push_back(static_cast<int>(i));
    }
    // The scene is copied here, so its root list has to be complete by now.
    w.model.scenes.push_back(scene);
    w.model.defaultScene = 0;

    for (const PackageClip& clip : clips) {
        tinygltf::Animation a;
        a.name = clip.name;
        a.extras = gltf::FromJson(json{{"wrapMode", WrapModeName(clip.wrapMode)}});
        // Gives each channel its own sampler and its own copy of the key times, even when two
        // curves share them. It fills `a`, so it must run before `a` is copied into the model.
        auto addChannel = [&](NodeIndex node, const char* path, const std::vector<float>& times, const std::vector<float>& values, int type,
                              int components, Interpolation interpolation) {
            tinygltf::AnimationSampler s;
            s.input = w.AddFloats(times, TINYGLTF_TYPE_SCALAR, 1, true);
            s.output = w.AddFloats(values, type, components, false);
            s.interpolation = InterpolationName(interpolation);
            a.samplers.push_back(s);
            tinygltf::AnimationChannel ch;
            ch.sampler = static_cast<int>(a.samplers.size()) - 1;
            ch.target_node = node;
            ch.target_path = path;
            a.channels.push_back(ch);
        };
        for (const PackageChannel& ch : clip.channels) {
            const std::string what = "clip '" + clip.name + "'";
            if (ch.node < 0 || static_cast<size_t>(ch.node) >= nodes.size()) return MakeError(what + ": a channel names a missing node");
            // The curve is checked before any of it is stored. For a cubic spline the tangents are
            // mirrored along with the values.
            auto vec3 = [&](const Vec3Curve& c, const char* path, bool mirror) -> Result<void> {
                ORVEX_TRY(CheckCurve(c, what));
                std::vector<float> values;
                for (const Vec3& v : c.values) {
                    const Vec3 m = mirror ? gltf::Mirror(v) : v;
                    values.insert(values.end(), {m.x, m.y, m.z});
                }
                addChannel(ch.node, path, c.times, values, TINYGLTF_TYPE_VEC3, 3, c.interpolation);
                return {};
            };
            // One package channel can become up to three glTF channels, one for each curve it has.
            if (ch.position) ORVEX_TRY(vec3(*ch.position, "translation", true));
            if (ch.scale) ORVEX_TRY(vec3(*ch.scale, "scale", false));
            if (ch.rotation) {
                ORVEX_TRY(CheckCurve(*ch.rotation, what));
                std::vector<float> values;
                for (const Quat& q : ch.rotation->values) {
                    // Not normalised as a node's rotation is: in a cubic spline two of every three
                    // entries are tangents, which aren't unit quaternions.
                    const Quat m = gltf::Mirror(q);
                    values.insert(values.end(), {m.x, m.y, m.z, m.w});
                }
                addChannel(ch.node, "rotation", ch.rotation->times, values, TINYGLTF_TYPE_VEC4, 4, ch.rotation->interpolation);
            }
        }
        w.model.animations.push_back(a);
    }

    if (!sounds.empty()) {
        json list = json::array();
        for (const auto& [name, bytes] : sounds)
            // In a data URI rather than a buffer view: tools that rewrite a package's buffers (and
            // know nothing of these extras) keep the sounds.
            list.push_back({{"name", name}, {"uri", gltf::EncodeDataUri("audio/mpeg", bytes)}, {"mimeType", "audio/mpeg"}});
        w.model.extras = gltf::FromJson(json{{"audioClips", list}});
    }
    // A package without meshes or clips has no binary data, and glTF doesn't allow a buffer of
    // zero bytes. Otherwise the length is rounded up to the four bytes a binary chunk is aligned
    // to: 13 becomes 16, and 12 stays 12.
    if (w.model.buffers[0].data.empty())
        w.model.buffers.clear();
    else
        w.model.buffers[0].data.resize((w.model.buffers[0].data.size() + 3) / 4 * 4, 0);

    std::ostringstream stream;
    tinygltf::TinyGLTF writer;
    // The two flags turn indented JSON off and the binary container on.
    if (!writer.WriteGltfSceneToStream(&w.model, stream, false, true)) return MakeError("the package could not be written");
    const std::string s = stream.str();
    return std::vector<uint8_t>(s.begin(), s.end());
}

Result<void> PackageBuilder::WriteGlb(const std::filesystem::path& path) const {
    // The whole package is built in memory before the path is touched, so a failed build leaves an
    // existing file as it was.
    auto bytes = ToGlb();
    ORVEX_TRY(bytes);
    return io::WriteAllBytes(path.string(), bytes.Value());
}

}  // namespace engine
