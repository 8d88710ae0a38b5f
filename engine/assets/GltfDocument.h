#pragma once
// Private to engine/assets: the parts of a glTF binary file the package reader uses, read from the
// file's JSON chunk in one pass.
//
// Nothing here is checked beyond its JSON shape: indices may point anywhere and ranges may lie
// outside their buffers; the package reader checks every one before it reads through it. Names,
// paths and extras are views into the parser's document, so a Document is only valid while the
// parser that filled it has not parsed anything else; buffers are views into the file's bytes
// (or into the document's own storage, for a buffer in a data URI).

#include <simdjson.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"

namespace engine::gltf {

// Accessor component types, as glTF numbers them.
enum ComponentType : int {
    COMPONENT_BYTE = 5120,
    COMPONENT_UNSIGNED_BYTE = 5121,
    COMPONENT_SHORT = 5122,
    COMPONENT_UNSIGNED_SHORT = 5123,
    COMPONENT_INT = 5124,
    COMPONENT_UNSIGNED_INT = 5125,
    COMPONENT_FLOAT = 5126,
    COMPONENT_DOUBLE = 5130,
};

// Bytes of one component, or 0 for a type glTF does not define.
int ComponentSize(int componentType);

enum class ElementType { Scalar, Vec2, Vec3, Vec4, Mat2, Mat3, Mat4 };

int ComponentCount(ElementType type);

inline constexpr int MODE_TRIANGLES = 4;

// Extras: any JSON value, or nothing when the key is absent.
using Extras = std::optional<simdjson::dom::element>;

struct Buffer {
    std::span<const uint8_t> data;
    // A buffer that holds nothing itself: its views are all compressed elsewhere (meshopt), and
    // `byteLength` is the size their decoded bytes take.
    bool fallback = false;
    size_t byteLength = 0;
};

// How a meshopt-compressed buffer view is decoded (EXT_meshopt_compression).
enum class MeshoptMode { Attributes, Triangles, Indices };
enum class MeshoptFilter { None, Octahedral, Quaternion, Exponential };

struct MeshoptView {
    int buffer = -1;  // where the compressed bytes lie
    size_t byteOffset = 0;
    size_t byteLength = 0;
    size_t byteStride = 0;  // of one decoded element
    size_t count = 0;
    MeshoptMode mode = MeshoptMode::Attributes;
    MeshoptFilter filter = MeshoptFilter::None;
};

struct BufferView {
    int buffer = -1;
    size_t byteOffset = 0;
    size_t byteLength = 0;
    size_t byteStride = 0;  // 0: elements are packed
    std::optional<MeshoptView> meshopt;
};

struct Accessor {
    int bufferView = -1;  // none: the elements are zeros
    size_t byteOffset = 0;
    bool normalized = false;
    int componentType = 0;
    size_t count = 0;
    ElementType type = ElementType::Scalar;
    bool isSparse = false;
    int sparseIndicesView = -1;
    int sparseValuesView = -1;
};

struct Image {
    std::string_view name;
    int bufferView = -1;
    std::string_view uri;        // set only when the picture is in another file
    std::vector<uint8_t> bytes;  // the picture of a data URI, still encoded
};

struct Texture {
    int source = -1;
    int webpSource = -1;  // EXT_texture_webp: preferred over `source`
};

// KHR_texture_transform: uv' = translate(offset) * rotate(rotation) * scale(scale) * uv.
struct TextureTransform {
    std::array<double, 2> offset{0, 0};
    double rotation = 0;
    std::array<double, 2> scale{1, 1};
    std::optional<int> texCoord;  // overrides the texture reference's set
};

struct Material {
    std::string_view name;
    std::optional<std::array<double, 4>> baseColorFactor;
    int baseColorTexture = -1;
    int baseColorTexCoord = 0;
    std::optional<TextureTransform> baseColorTransform;
};

struct Primitive {
    int mode = MODE_TRIANGLES;
    // Accessors of the attributes the engine draws with (any index the file gives, checked where
    // read), or nothing.
    std::optional<int> position;
    std::optional<int> normal;
    std::optional<int> texcoord0;
    std::optional<int> texcoord1;
    int indices = -1;
    int material = -1;
    // KHR_draco_mesh_compression: the primitive's geometry is the Draco mesh in `dracoView`; its
    // attributes are the Draco attributes with these unique ids.
    int dracoView = -1;
    std::optional<int> dracoPosition, dracoNormal, dracoTexcoord0, dracoTexcoord1;
};

struct Mesh {
    std::string_view name;
    std::vector<Primitive> primitives;
};

struct Node {
    std::string_view name;
    int mesh = -1;
    std::vector<int> children;
    std::optional<std::array<double, 16>> matrix;  // column by column
    std::optional<std::array<double, 3>> translation;
    std::optional<std::array<double, 4>> rotation;  // x, y, z, w
    std::optional<std::array<double, 3>> scale;
    Extras extras;
};

struct Scene {
    std::vector<int> nodes;
};

struct AnimationSampler {
    int input = -1;
    int output = -1;
    std::string_view interpolation = "LINEAR";
};

struct AnimationChannel {
    int sampler = -1;
    int targetNode = -1;
    std::string_view targetPath;
};

struct Animation {
    std::string_view name;
    std::vector<AnimationChannel> channels;
    std::vector<AnimationSampler> samplers;
    Extras extras;
};

struct Document {
    std::vector<Buffer> buffers;
    std::vector<BufferView> bufferViews;
    std::vector<Accessor> accessors;
    std::vector<Image> images;
    std::vector<Texture> textures;
    std::vector<Material> materials;
    std::vector<Mesh> meshes;
    std::vector<Node> nodes;
    std::vector<Scene> scenes;
    std::vector<Animation> animations;
    int defaultScene = -1;
    Extras extras;
    std::vector<std::string_view> extensionsRequired;
    // Set when the file was refused for requiring an extension the reader does not implement.
    std::string_view unreadableExtension;
    std::vector<std::vector<uint8_t>> ownBuffers;  // buffers decoded from data URIs
};

// The bytes of a base64 data URI ("data:<type>;base64,<digits>"); nothing when it is not one or
// its digits are broken.
std::optional<std::vector<uint8_t>> DecodeDataUri(std::string_view uri);
std::string EncodeDataUri(std::string_view mimeType, std::span<const uint8_t> bytes);

// The extensions the reader implements; a file requiring any other one is refused.
bool IsReadableExtension(std::string_view name);

// Reads the container and the JSON chunk of a glTF binary file. `bytes` must stay alive and
// unchanged while the document is used. The error says what is wrong with the file.
Result<void> ReadGlb(simdjson::dom::parser& parser, std::span<const uint8_t> bytes, Document& document);

}  // namespace engine::gltf
