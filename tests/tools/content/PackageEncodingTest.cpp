// Packages written the way content pipelines ship them (quantized, meshopt- or Draco-compressed,
// WebP pictures) open in the engine as their plain originals do; packages that require what the
// reader does not implement, or whose compressed data lies, are refused.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/assets/Assets.h"
#include "support/GlbJson.h"
#include "tools/content/PackageEncoding.h"

using namespace engine;
using contentgen::EncodePackage;
using contentgen::GeometryEncoding;
using contentgen::PackageEncoding;
using testsupport::EditJson;
using testsupport::JsonChunk;

namespace {

std::shared_ptr<const Texture> Stripes() {
    auto t = std::make_shared<Texture>();
    t->name = "stripes";
    t->width = 4;
    t->height = 2;
    // Each pixel gets its own colour, so swapped pixels or channels show up in a comparison: pixel
    // 3 is (90, 165, 255, 255). The largest step, 7 * 30 = 210, stays within a byte.
    for (int i = 0; i < 8; ++i) t->rgba.insert(t->rgba.end(), {uint8_t(i * 30), uint8_t(255 - i * 30), uint8_t(i % 2 * 255), 255});
    return t;
}

// Two templates: a textured box with a sphere below it (a mesh of two parts), a clip that turns
// the sphere, and a plane.
std::vector<uint8_t> Sample() {
    PackageBuilder b;
    Mesh box = MakeBoxMesh({2, 1, 4}, Material{.name = "paint", .baseColorTexture = Stripes()});
    // The position and rotation are not the identity, so an encoding that disturbs node transforms
    // has something to disturb.
    const NodeIndex car = b.AddNode({.name = "Car",
                                     .position = {1, 2, 3},
                                     .rotation = EulerToQuat({0, 30, 0}),
                                     .mesh = std::make_shared<const Mesh>(box),
                                     .colliders = {{.shape = ColliderShape::Mesh}}});
    // The index is kept because the clip below addresses its target by node index; the node must
    // therefore be added before the clip.
    const NodeIndex planet = b.AddNode({.name = "Planet",
                                        .parent = car,
                                        .position = {0, 1, 0},
                                        .scale = {2, 2, 2},
                                        .mesh = std::make_shared<const Mesh>(MakeSphereMesh(0.5f, Material{.baseColor = {0, 0, 1, 1}}))});
    b.AddNode({.name = "Ground", .mesh = std::make_shared<const Mesh>(MakePlaneMesh({3, 3}))});
    b.AddClip({.name = "Spin",
               .wrapMode = WrapMode::Loop,
               .channels = {{.node = planet,
                             .rotation = QuatCurve{Interpolation::Linear, {0, 2}, {EulerToQuat({0, 0, 0}), EulerToQuat({0, 90, 0})}}}}});
    return b.ToGlb().Value();
}

// Keeps the engine, the objects instantiated in it and their package together. Pointers taken from
// the roots, such as those Renderers returns, are to be used only while this lives.
struct Placed {
    Engine engine;
    std::vector<Object*> roots;
    std::shared_ptr<const AssetPackage> package;
};

// Returns null after a recorded failure, because gtest's ASSERT macros cannot be used in a
// function that returns a value. Callers must assert the result before they use it.
std::unique_ptr<Placed> Place(const std::vector<uint8_t>& glb) {
    auto opened = OpenAssetPackage(glb);
    EXPECT_TRUE(opened) << opened.ErrorMessage();
    if (!opened) return nullptr;
    // The engine is built on the heap and handed over by pointer, so it stays at one address while
    // the roots refer to objects made with it.
    auto placed = std::make_unique<Placed>();
    placed->package = opened.Value();
    // One instance per template, in template order, so roots[i] belongs to template i.
    for (size_t i = 0; i < placed->package->Templates().size(); ++i)
        placed->roots.push_back(placed->package->Instantiate(placed->engine, i));
    return placed;
}

// Collects depth first, a parent before its children and the roots in order. Two packages with the
// same hierarchy therefore give lists that can be compared index by index.
std::vector<const MeshRenderer*> Renderers(const Placed& p) {
    std::vector<const MeshRenderer*> out;
    // A std::function is needed because the lambda calls itself by name.
    std::function<void(const Object&)> walk = [&](const Object& o) {
        if (auto* r = o.GetComponent<MeshRenderer>()) out.push_back(r);
        for (const auto& c : o.Children()) walk(*c);
    };
    for (const Object* r : p.roots) walk(*r);
    return out;
}

// Compares each component on its own rather than the distance. The bound is inclusive, so an eps
// of 0 accepts equal vectors and nothing else.
bool Near(const Vec3& a, const Vec3& b, float eps) { return glm::all(glm::lessThanEqual(glm::abs(a - b), Vec3(eps))); }

}  // namespace

TEST(PackageEncoding, EveryEncodingOpensAsTheOriginalDoes) {
    const std::vector<uint8_t> plain = Sample();
    auto original = Place(plain);
    ASSERT_TRUE(original);
    const auto originalRenderers = Renderers(*original);
    // Each row is one encoding of the same sample and how closely its result must match. The Draco
    // row does not expect the same vertices, so it is compared by index count, part count, bounds
    // and textures only.
    const struct {
        const char* name;
        PackageEncoding encoding;
        const char* extension;  // one the file must require
        // Whether vertex v of the decoded mesh can be compared with vertex v of the original,
        // which needs the same count and order.
        bool sameVertices;
        // Limits each position component directly, and the bounds after scaling by the mesh's
        // extent. Normals are held to a fixed 0.02 below.
        float tolerance;  // of positions and normals
    } cases[] = {
        {"quantize", {.geometry = GeometryEncoding::Quantize}, "KHR_mesh_quantization", true, 1e-5f},
        {"meshopt", {.geometry = GeometryEncoding::Meshopt}, "EXT_meshopt_compression", true, 1e-5f},
        {"draco", {.geometry = GeometryEncoding::Draco}, "KHR_draco_mesh_compression", false, 4.0f / 16384},
        {"webp", {.webp = true}, "EXT_texture_webp", true, 0},
        {"meshopt and webp", {.geometry = GeometryEncoding::Meshopt, .webp = true}, "EXT_texture_webp", true, 1e-5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto encoded = EncodePackage(plain, c.encoding);
        ASSERT_TRUE(encoded) << encoded.ErrorMessage();
        const auto doc = nlohmann::json::parse(JsonChunk(encoded.Value()));
        // The document is const, and indexing a const json with a missing key is undefined, so the
        // key must be asserted first.
        ASSERT_TRUE(doc.contains("extensionsRequired"));
        // Shows that the encoding was applied at all; an encoder that returned its input unchanged
        // would pass the mesh comparisons below.
        EXPECT_NE(std::find(doc["extensionsRequired"].begin(), doc["extensionsRequired"].end(), c.extension),
                  doc["extensionsRequired"].end());
        // Only encoded geometry has to shrink the file. The row with nothing but WebP keeps its
        // geometry plain and carries a picture of eight pixels, so its size is not judged.
        if (c.encoding.geometry != GeometryEncoding::Plain) {
            EXPECT_LT(encoded.Value().size(), plain.size());
        }

        auto placed = Place(encoded.Value());
        ASSERT_TRUE(placed);
        EXPECT_EQ(placed->package->Templates(), original->package->Templates());
        EXPECT_EQ(placed->package->ClipNames(), original->package->ClipNames());
        EXPECT_TRUE(placed->package->Warnings().empty());
        const auto renderers = Renderers(*placed);
        // Must stop on a mismatch, since the loop indexes both lists with the same i.
        ASSERT_EQ(renderers.size(), originalRenderers.size());
        for (size_t i = 0; i < renderers.size(); ++i) {
            const Mesh& a = *originalRenderers[i]->mesh;
            const Mesh& b = *renderers[i]->mesh;
            SCOPED_TRACE(a.name);
            // Holds for every row, Draco included: the triangles stay the same in number even
            // where the vertices are not compared.
            EXPECT_EQ(b.indices.size(), a.indices.size());
            EXPECT_EQ(b.parts.size(), a.parts.size());
            if (c.sameVertices) {
                // Stops before the loop would read past the end of a shorter decoded list.
                ASSERT_EQ(b.positions.size(), a.positions.size());
                for (size_t v = 0; v < a.positions.size(); ++v) {
                    EXPECT_TRUE(Near(a.positions[v], b.positions[v], c.tolerance)) << v;
                    // One step of a signed 8-bit component is 1/127, about 0.008, so 0.02 leaves
                    // room for rounding.
                    EXPECT_TRUE(Near(a.normals[v], b.normals[v], 0.02f)) << v;  // 8-bit normals
                }
                ASSERT_EQ(b.uvs.size(), a.uvs.size());
                for (size_t v = 0; v < a.uvs.size(); ++v) EXPECT_NEAR(glm::distance(a.uvs[v], b.uvs[v]), 0.0f, 1e-4f);
            }
            // Scales the tolerance to the size of the mesh. For a size of (2, 1, 4) the length is
            // about 4.58, so Draco's 4/16384 allows about 0.0011; the added 1e-5 keeps room for
            // float rounding when the tolerance is 0.
            const float extent = glm::length(a.bounds.size);
            EXPECT_TRUE(Near(a.bounds.Min(), b.bounds.Min(), c.tolerance * extent + 1e-5f));
            EXPECT_TRUE(Near(a.bounds.Max(), b.bounds.Max(), c.tolerance * extent + 1e-5f));
            for (size_t k = 0; k < a.parts.size(); ++k) {
                const auto& ta = a.parts[k].material.baseColorTexture;
                const auto& tb = b.parts[k].material.baseColorTexture;
                // Both parts have a texture or neither has, so testing ta alone is enough before
                // both are dereferenced.
                ASSERT_EQ(!ta, !tb);
                if (ta) {
                    EXPECT_EQ(ta->rgba, tb->rgba);  // WebP pictures are lossless
                }
            }
        }
    }
}

TEST(PackageEncoding, ARequiredExtensionTheReaderLacksRefusesThePackageInOneLine) {
    const std::vector<uint8_t> plain = Sample();
    auto required = OpenAssetPackage(EditJson(plain, [](nlohmann::json& d) {
        // The first name is one the reader supports, so the refusal has to pick out the second and
        // name only that.
        d["extensionsUsed"] = {"KHR_mesh_quantization", "EXT_mesh_gpu_instancing"};
        d["extensionsRequired"] = {"KHR_mesh_quantization", "EXT_mesh_gpu_instancing"};
    }));
    ASSERT_FALSE(required);
    EXPECT_EQ(required.ErrorMessage(),
              "unreadable asset package: it requires the glTF extension \"EXT_mesh_gpu_instancing\", which this module does not read");
    // Used without being required, an extension is only a hint: the package reads as before.
    auto used = OpenAssetPackage(EditJson(plain, [](nlohmann::json& d) {
        d["extensionsUsed"] = {"EXT_mesh_gpu_instancing", "KHR_lights_punctual"};
    }));
    EXPECT_TRUE(used) << used.ErrorMessage();
}

// A compressed view that claims more than its decoder gives, or data its decoder refuses, refuses
// the package; nothing is read from a fallback buffer that holds nothing.
TEST(PackageEncoding, CompressedDataThatLiesIsRefused) {
    const std::vector<uint8_t> plain = Sample();
    // Encoded once and shared by the rows below; each row edits its own parsed document, so no
    // edit carries over to the next.
    const std::vector<uint8_t> meshopt = EncodePackage(plain, {.geometry = GeometryEncoding::Meshopt}).Value();
    const std::vector<uint8_t> draco = EncodePackage(plain, {.geometry = GeometryEncoding::Draco}).Value();
    // Finds the first view compressed in ATTRIBUTES mode, passing over views in other modes. It
    // returns a reference into the document, so that the edits change the package itself.
    auto compressedView = [](nlohmann::json& d) -> nlohmann::json& {
        for (auto& v : d["bufferViews"])
            if (v.contains("extensions") && v["extensions"]["EXT_meshopt_compression"]["mode"] == "ATTRIBUTES") return v;
        return d["bufferViews"][0];
    };
    auto dracoPrimitive = [](nlohmann::json& d) -> nlohmann::json& { return d["meshes"][0]["primitives"][0]; };
    // Each row makes one false claim and gives a fragment of the message expected for it, so a
    // refusal for a different reason fails the test.
    const struct {
        const char* what;
        const std::vector<uint8_t>* package;
        std::function<void(nlohmann::json&)> edit;
        const char* message;
    } cases[] = {
        {"a meshopt count larger than the view", &meshopt,
         [&](nlohmann::json& d) { compressedView(d)["extensions"]["EXT_meshopt_compression"]["count"] = 1 << 20; },
         "does not decode to the view's"},
        {"a meshopt view decoding to a gigabyte", &meshopt,
         [&](nlohmann::json& d) {
             auto& v = compressedView(d);
             // The stride is read first because the length and the count must both follow from it.
             // With a stride of 12, 2^30 / 12 gives 89478485 elements and a length of 1073741820
             // bytes. View and extension then agree, so the refusal cannot come from a mismatch
             // between them.
             const size_t stride = v["extensions"]["EXT_meshopt_compression"]["byteStride"].get<size_t>();
             v["byteLength"] = ((1ull << 30) / stride) * stride;
             v["extensions"]["EXT_meshopt_compression"]["count"] = (1ull << 30) / stride;
             // Declares the buffer larger than the enlarged view, so that the view is not refused
             // for lying outside it.
             d["buffers"][1]["byteLength"] = 1ull << 31;
         },
         "decoded bytes from"},
        {"meshopt data cut short", &meshopt,
         [&](nlohmann::json& d) { compressedView(d)["extensions"]["EXT_meshopt_compression"]["byteLength"] = 8; }, "does not decode"},
        {"meshopt data outside its buffer", &meshopt,
         [&](nlohmann::json& d) { compressedView(d)["extensions"]["EXT_meshopt_compression"]["byteOffset"] = 1ull << 33; },
         "lies outside its buffer"},
        {"a stride meshopt cannot decode", &meshopt,
         [&](nlohmann::json& d) { compressedView(d)["extensions"]["EXT_meshopt_compression"]["byteStride"] = 6; }, "multiple of 4"},
        {"a view read from the empty fallback buffer", &meshopt,
         [&](nlohmann::json& d) { compressedView(d)["extensions"].erase("EXT_meshopt_compression"); }, "holds no data"},
        {"Draco positions claiming more points than decoded", &draco,
         [&](nlohmann::json& d) { d["accessors"][dracoPrimitive(d)["attributes"]["POSITION"].get<size_t>()]["count"] = 100000; },
         "where its Draco mesh has"},
        {"Draco data cut short", &draco,
         [&](nlohmann::json& d) {
             // The primitive names its compressed data through a buffer view of the extension, so
             // the cut is made on that view and the accessors keep their claims.
             d["bufferViews"][dracoPrimitive(d)["extensions"]["KHR_draco_mesh_compression"]["bufferView"].get<size_t>()]["byteLength"] = 20;
         },
         "does not decode"},
        {"a Draco attribute id that does not exist", &draco,
         [&](nlohmann::json& d) { dracoPrimitive(d)["extensions"]["KHR_draco_mesh_compression"]["attributes"]["NORMAL"] = 40; },
         "has no normal attribute 40"},
    };
    for (const auto& c : cases) {
        auto result = OpenAssetPackage(EditJson(*c.package, c.edit));
        // Stops here on an unexpected success, since there is no error message to look into then.
        ASSERT_FALSE(result) << c.what;
        EXPECT_NE(result.ErrorMessage().find(c.message), std::string::npos) << c.what << ": " << result.ErrorMessage();
    }
}

// The texture transform carries the uvs of the parts drawn with its picture, from the set it names.
TEST(PackageEncoding, ATextureTransformCarriesTheUvsOfItsMaterial) {
    const std::vector<uint8_t> plain = Sample();
    auto original = Place(plain);
    ASSERT_TRUE(original);
    // The list of renderers is a temporary, but the mesh belongs to the placed objects, so the
    // reference holds as long as original does. Entry 0 is the first root's, the textured box.
    const Mesh& before = *Renderers(*original)[0]->mesh;
    // A quarter turn in radians, which swaps the axes, so a wrong sign or a wrong order of the
    // steps gives clearly different uvs.
    const float rotation = 1.5707963f;
    auto transformed = Place(EditJson(plain, [&](nlohmann::json& d) {
        d["extensionsUsed"] = {"KHR_texture_transform"};
        // Only material 0 gets the transform, and the box compared here has to be drawn with it.
        d["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"]["extensions"]["KHR_texture_transform"] = {
            {"offset", {0.5, 0.25}}, {"rotation", rotation}, {"scale", {2, 3}}};
    }));
    ASSERT_TRUE(transformed);
    const Mesh& after = *Renderers(*transformed)[0]->mesh;
    ASSERT_EQ(after.uvs.size(), before.uvs.size());
    for (size_t i = 0; i < before.uvs.size(); ++i) {
        // Scale comes first, then rotation, then offset. For the uv (1, 1), s is (2, 3); with a
        // cosine of 0 and a sine of 1 the result is (3 + 0.5, -2 + 0.25) = (3.5, -1.75).
        const Vec2 s(before.uvs[i].x * 2, before.uvs[i].y * 3);
        const Vec2 expected(std::cos(rotation) * s.x + std::sin(rotation) * s.y + 0.5f,
                            -std::sin(rotation) * s.x + std::cos(rotation) * s.y + 0.25f);
        EXPECT_NEAR(after.uvs[i].x, expected.x, 1e-5f);
        EXPECT_NEAR(after.uvs[i].y, expected.y, 1e-5f);
    }
}
