/*
 * Turns the bytes of a glTF binary file into a Document, and converts between bytes and base64
 * data URIs. ReadGlb checks the header, finds the JSON and binary chunks, parses the JSON and
 * hands its root to a DocumentReader, which checks the required extensions before it fills the
 * Document key by key. The first error ends the reading and leaves the Document partly filled.
 * Names in the Document are views into the parser's memory, and a buffer taken from the binary
 * chunk is a view into the file's bytes, so the parser's result and those bytes must outlive the
 * Document.
 */
#include "engine/assets/GltfDocument.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace engine::gltf {

namespace dom = simdjson::dom;

// Bytes in one component, or 0 for a code the switch does not name. Multiplied by ComponentCount
// it gives the packed size of a vector: three COMPONENT_FLOAT components for a Vec3 are 4 * 3 = 12
// bytes.
int ComponentSize(int componentType) {
    switch (componentType) {
        case COMPONENT_BYTE:
        case COMPONENT_UNSIGNED_BYTE: return 1;
        case COMPONENT_SHORT:
        case COMPONENT_UNSIGNED_SHORT: return 2;
        case COMPONENT_INT:
        case COMPONENT_UNSIGNED_INT:
        case COMPONENT_FLOAT: return 4;
        case COMPONENT_DOUBLE: return 8;
        default: return 0;
    }
}

// Components in one element; a matrix counts all its cells, so Mat3 gives 9. Vec4 and Mat2 both
// give 4, so the count alone does not tell the type.
int ComponentCount(ElementType type) {
    switch (type) {
        case ElementType::Scalar: return 1;
        case ElementType::Vec2: return 2;
        case ElementType::Vec3: return 3;
        case ElementType::Vec4:
        case ElementType::Mat2: return 4;
        case ElementType::Mat3: return 9;
        case ElementType::Mat4: return 16;
    }
    // Reached by a value that none of the cases names; 0 cannot be mistaken for a real count.
    return 0;
}

// Decides whether a file that requires this extension can be read at all. A name belongs here only
// once its data is handled: the meshopt, Draco, texture transform and WebP entries have their own
// parsing in DocumentReader, while KHR_mesh_quantization adds no property and merely permits
// smaller component types for vertex attributes.
bool IsReadableExtension(std::string_view name) {
    return name == "KHR_mesh_quantization" || name == "EXT_meshopt_compression" || name == "KHR_draco_mesh_compression" ||
           name == "KHR_texture_transform" || name == "EXT_texture_webp";
}

namespace {

// Chunk types as ReadU32 returns them: the first letter in the file is the lowest byte of the
// number.
constexpr uint32_t CHUNK_JSON = 0x4E4F534A;  // "JSON", little-endian
constexpr uint32_t CHUNK_BIN = 0x004E4942;   // "BIN\0"

// The caller makes sure that four bytes are there.
uint32_t ReadU32(const uint8_t* p) {
    // glTF binary files are little-endian, as is every device the module runs on.
    uint32_t v;
    // Copied rather than read through a cast pointer, because `p` may have any alignment: the
    // binary chunk's header starts wherever the JSON length puts it.
    std::memcpy(&v, p, 4);
    return v;
}

// ---- values ----
//
// An optional property of the wrong type reads as absent; a required one that is absent or of the
// wrong type breaks the file.

// An index. One beyond the int range stays out of range (it names nothing) rather than wrapping
// round to an index that exists.
bool ToInt(dom::element e, int& out) {
    // The parser reports UINT64 just for whole numbers too large for int64, so such a value is
    // beyond int without looking at it. A number written with a fraction or exponent, such as 3.0,
    // is a double and is refused.
    const dom::element_type t = e.type();
    if (t == dom::element_type::UINT64) {
        out = std::numeric_limits<int>::max();
        return true;
    }
    int64_t v;
    if (t != dom::element_type::INT64 || e.get_int64().get(v) != simdjson::SUCCESS) return false;
    // Clamping keeps a bad index bad: 4294967296 becomes 2147483647, where a plain cast would give
    // 0 and silently name the first entry. Negative numbers stay negative.
    out = static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    return true;
}

// A size or an offset: a whole number, not negative.
bool ToSize(dom::element e, size_t& out) {
    uint64_t v;
    const dom::element_type t = e.type();
    // A small positive number arrives as INT64, so both integer types are let in; get_uint64 then
    // fails for a negative one. On failure `out` keeps its value, which callers use to tell a
    // missing size from a size of 0.
    if ((t != dom::element_type::INT64 && t != dom::element_type::UINT64) || e.get_uint64().get(v) != simdjson::SUCCESS) return false;
    out = static_cast<size_t>(v);
    return true;
}

// On failure `out` stays as it was, so a caller that ignores the result keeps the default already
// in the field.
bool ToString(dom::element e, std::string_view& out) { return e.get_string().get(out) == simdjson::SUCCESS; }

bool ToBool(dom::element e, bool& out) { return e.get_bool().get(out) == simdjson::SUCCESS; }

// A list of exactly N numbers.
template <size_t N>
std::optional<std::array<double, N>> ToNumbers(dom::element e) {
    dom::array a;
    // The length is compared before the loop, which is what keeps `out[i]` inside the array. A
    // rotation of three numbers therefore gives nullopt rather than a rotation with a made-up
    // fourth part.
    if (e.get_array().get(a) != simdjson::SUCCESS || a.size() != N) return std::nullopt;
    std::array<double, N> out{};
    size_t i = 0;
    for (dom::element v : a) {
        if (v.get_double().get(out[i]) != simdjson::SUCCESS) return std::nullopt;  // integers convert too
        ++i;
    }
    return out;
}

// A list of indices; anything else in it breaks the file, since a child or a root left out would
// silently change the objects.
Result<void> ToIndices(dom::element e, std::vector<int>& out, std::string_view what) {
    // Unlike the optional properties, a value that is not a list is an error here. The numbers
    // themselves are not compared with the list they point into, so -3 is kept as it is; whoever
    // follows them must check the range.
    dom::array a;
    if (e.get_array().get(a) != simdjson::SUCCESS) return MakeError(std::string(what) + " is not a list");
    out.reserve(a.size());
    for (dom::element v : a) {
        int index;
        if (!ToInt(v, index)) return MakeError(std::string(what) + " holds something that is not an index");
        out.push_back(index);
    }
    return {};
}

// Words the error for an absent required property, for example: accessor 3 lacks its "count". An
// entry is named by its position in its list, since names are optional in glTF.
Error Missing(std::string_view what, size_t index, std::string_view property) {
    return MakeError(std::string(what) + " " + std::to_string(index) + " lacks its \"" + std::string(property) + "\"");
}

// ---- data URIs ----

int Base64Digit(char c) {
    // The value 0 to 63 of one base64 digit, or -1 for any other character: 'A' is 0, 'a' is 26,
    // '0' is 52. The URL form's '-' and '_' are taken as well as '+' and '/'.
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
}

bool IsDataUri(std::string_view uri) { return uri.substr(0, 5) == "data:"; }

}  // namespace

// Decodes the base64 part of a data URI; nullopt means it cannot be read, while an empty vector
// means that it holds no bytes. The scheme is not tested here: the calls in DocumentReader ask
// IsDataUri first. Data in the percent-encoded form, without the base64 marker, is refused.
std::optional<std::vector<uint8_t>> DecodeDataUri(std::string_view uri) {
    const size_t comma = uri.find(',');
    // The marker is seven characters long and must end right at the comma. Testing `comma < 7`
    // first keeps the unsigned subtraction from wrapping round to a huge position.
    if (comma == std::string_view::npos || comma < 7 || uri.substr(comma - 7, 7) != ";base64") return std::nullopt;
    std::string_view digits = uri.substr(comma + 1);
    while (!digits.empty() && digits.back() == '=') digits.remove_suffix(1);
    // Four digits carry three bytes, and a rest of two or three digits carries one or two. A
    // single digit left over has just 6 bits, too few for a byte, so the text was cut. The padding
    // is already gone, so its presence does not matter.
    if (digits.size() % 4 == 1) return std::nullopt;
    std::vector<uint8_t> out;
    // Exact for each possible rest: 8 digits give 6 bytes, 7 give 5 and 6 give 4.
    out.reserve(digits.size() * 3 / 4);
    uint32_t bits = 0;
    int count = 0;
    for (char c : digits) {
        const int d = Base64Digit(c);
        // Line breaks, spaces and a '=' in the middle end up here too.
        if (d < 0) return std::nullopt;
        bits = (bits << 6) | static_cast<uint32_t>(d);
        if (++count == 4) {
            // The group holds 24 bits, and each cast keeps the low 8 of what is shifted down.
            // `bits` must be cleared afterwards, because the rest after the loop is counted from
            // an empty group.
            out.push_back(static_cast<uint8_t>(bits >> 16));
            out.push_back(static_cast<uint8_t>(bits >> 8));
            out.push_back(static_cast<uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    // Two digits are 12 bits: one byte and 4 spare bits below it. "TQ" is 19 and 16, so `bits` is
    // 19 * 64 + 16 = 1232, and 1232 >> 4 is 77, the letter 'M'.
    if (count == 2)
        out.push_back(static_cast<uint8_t>(bits >> 4));
    else if (count == 3) {
        // Three digits are 18 bits: two bytes and 2 spare bits, hence the shifts by 10 and 2.
        // "TWE" gives 79236, from which come 77 and 97, the text "Ma".
        out.push_back(static_cast<uint8_t>(bits >> 10));
        out.push_back(static_cast<uint8_t>(bits >> 2));
    }
    return out;
}

// The reverse of DecodeDataUri, with the standard digits and with padding. No bytes give a URI
// that ends at its comma.
std::string EncodeDataUri(std::string_view mimeType, std::span<const uint8_t> bytes) {
    static constexpr char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out = "data:" + std::string(mimeType) + ";base64,";
    // Four digits for each started group of three bytes: 4 bytes need (4 + 2) / 3 * 4 = 8 digits.
    out.reserve(out.size() + (bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Packs up to three bytes into 24 bits, with zeros for those past the end. The padding
        // below depends on the same two tests: a last group of one byte, 77, gives "TQ==", so that
        // the zeros are not read back as data.
        const uint32_t n = (uint32_t(bytes[i]) << 16) | (i + 1 < bytes.size() ? uint32_t(bytes[i + 1]) << 8 : 0) |
                           (i + 2 < bytes.size() ? uint32_t(bytes[i + 2]) : 0);
        out += DIGITS[(n >> 18) & 63];
        out += DIGITS[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? DIGITS[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? DIGITS[n & 63] : '=';
    }
    return out;
}

namespace {

// ---- the parts of the file ----

class DocumentReader {
public:
    // Nothing is copied: the reader fills the caller's Document in place, and `bin` stays a view
    // of the file's bytes.
    DocumentReader(Document& document, std::span<const uint8_t> bin, bool hasBin) : doc(document), bin(bin), hasBin(hasBin) {}

    // Reads the whole JSON tree into the Document. The version and the required extensions come
    // first, then the top-level keys in the order the file has them; a key that is not named below
    // is ignored.
    Result<void> Read(dom::element root) {
        dom::object top;
        if (root.get_object().get(top) != simdjson::SUCCESS) return MakeError("its JSON is not an object");
        ORVEX_TRY(CheckAsset(top));
        // What the file requires is checked first: an extension the reader does not know may change
        // the meaning of everything else.
        dom::element required;
        if (top["extensionsRequired"].get(required) == simdjson::SUCCESS) {
            dom::array list;
            if (required.get_array().get(list) != simdjson::SUCCESS) return MakeError("\"extensionsRequired\" is not a list");
            for (dom::element e : list) {
                std::string_view name;
                if (!ToString(e, name)) return MakeError("\"extensionsRequired\" holds something that is not a name");
                doc.extensionsRequired.push_back(name);
                if (!IsReadableExtension(name)) {
                    // Kept beside the error text so that a caller can tell this failure from a
                    // damaged file and name the extension.
                    doc.unreadableExtension = name;
                    return MakeError("it requires the glTF extension \"" + std::string(name) + "\", which this reader does not implement");
                }
            }
        }
        // The lists may come in any order, with meshes before accessors for instance. A Read
        // method must therefore not look into another list, which may still be empty at that
        // point.
        for (dom::key_value_pair field : top) {
            const std::string_view key = field.key;
            const dom::element value = field.value;
            if (key == "scene") {
                // -1 stands for no default scene, the same mark that other optional indices use.
                // An index of 0 is a real entry, so tests for presence compare with 0 and not with
                // true or false.
                if (!ToInt(value, doc.defaultScene)) doc.defaultScene = -1;
            } else if (key == "extras") {
                doc.extras = value;
            } else if (key == "buffers") {
                ORVEX_TRY(Each(value, "buffer", doc.buffers, &DocumentReader::ReadBuffer));
            } else if (key == "bufferViews") {
                ORVEX_TRY(Each(value, "buffer view", doc.bufferViews, &DocumentReader::ReadBufferView));
            } else if (key == "accessors") {
                ORVEX_TRY(Each(value, "accessor", doc.accessors, &DocumentReader::ReadAccessor));
            } else if (key == "images") {
                ORVEX_TRY(Each(value, "image", doc.images, &DocumentReader::ReadImage));
            } else if (key == "textures") {
                ORVEX_TRY(Each(value, "texture", doc.textures, &DocumentReader::ReadTexture));
            } else if (key == "materials") {
                ORVEX_TRY(Each(value, "material", doc.materials, &DocumentReader::ReadMaterial));
            } else if (key == "meshes") {
                ORVEX_TRY(Each(value, "mesh", doc.meshes, &DocumentReader::ReadMesh));
            } else if (key == "nodes") {
                ORVEX_TRY(Each(value, "node", doc.nodes, &DocumentReader::ReadNode));
            } else if (key == "scenes") {
                ORVEX_TRY(Each(value, "scene", doc.scenes, &DocumentReader::ReadScene));
            } else if (key == "animations") {
                ORVEX_TRY(Each(value, "animation", doc.animations, &DocumentReader::ReadAnimation));
            }
        }
        // Has to follow the loop, since it needs the meshes, accessors and buffer views together.
        return CheckPrimitiveIndices();
    }

private:
    Document& doc;
    std::span<const uint8_t> bin;
    // False when the file ends with its JSON chunk; a buffer that relies on the binary chunk is
    // then an error.
    bool hasBin;

    // A glTF file says which version of the format it is.
    static Result<void> CheckAsset(dom::object top) {
        dom::object asset;
        dom::element version;
        // A failed lookup carries its error through the rest of the chain, so a missing "asset"
        // and one that is not an object both fail this one test.
        if (top["asset"].get_object().get(asset) != simdjson::SUCCESS || asset["version"].get(version) != simdjson::SUCCESS ||
            version.type() != dom::element_type::STRING)
            return MakeError("it does not say its glTF version (\"asset\")");
        return {};
    }

    // Each entry of a list, read into `out`. A list that is not a list reads as empty; an entry
    // that is not an object breaks the file.
    template <class T>
    Result<void> Each(dom::element value, std::string_view what, std::vector<T>& out,
                      Result<void> (DocumentReader::*read)(dom::object, size_t, T&)) {
        // `read` is the method for one entry: it gets the entry's position for its messages and a
        // default-made T, whose fields keep their defaults when the entry leaves them out.
        dom::array list;
        if (value.get_array().get(list) != simdjson::SUCCESS) return {};
        out.resize(list.size());
        size_t i = 0;
        for (dom::element entry : list) {
            dom::object object;
            if (entry.get_object().get(object) != simdjson::SUCCESS)
                return MakeError(std::string(what) + " " + std::to_string(i) + " is not an object");
            ORVEX_TRY((this->*read)(object, i, out[i]));
            ++i;
        }
        return {};
    }

    // Finds where a buffer's bytes are: in the binary chunk, in a data URI, or nowhere for a
    // meshopt fallback. The keys are collected first and judged after the loop, since their order
    // in the file is free.
    Result<void> ReadBuffer(dom::object o, size_t index, Buffer& buffer) {
        // Optional, so that a missing length is told from a length of 0.
        std::optional<size_t> byteLength;
        std::string_view uri;
        for (dom::key_value_pair f : o) {
            if (f.key == "byteLength") {
                size_t n;
                if (ToSize(f.value, n)) byteLength = n;
            } else if (f.key == "uri")
                ToString(f.value, uri);
            else if (f.key == "extensions") {
                dom::element meshopt, fallback;
                bool isFallback = false;
                // Any step that fails, such as an extension that is not an object, leaves the
                // buffer an ordinary one.
                if (f.value["EXT_meshopt_compression"].get(meshopt) == simdjson::SUCCESS &&
                    meshopt["fallback"].get(fallback) == simdjson::SUCCESS && ToBool(fallback, isFallback))
                    buffer.fallback = isFallback;
            }
        }
        if (!byteLength) return Missing("buffer", index, "byteLength");
        buffer.byteLength = *byteLength;
        if (buffer.fallback && uri.empty()) return {};  // holds nothing; its views are decoded
        if (uri.empty()) {
            // A buffer without a URI is the file's binary chunk.
            if (!hasBin) return MakeError("buffer " + std::to_string(index) + " is the binary chunk, which the file lacks");
            // The chunk may be longer than the buffer, because chunks are padded to a multiple of
            // 4: a buffer of 5 bytes sits in a chunk of 8, and the view below takes just the first
            // 5.
            if (*byteLength > bin.size())
                return MakeError("buffer " + std::to_string(index) + " is longer than the binary chunk (" + std::to_string(*byteLength) +
                                 " > " + std::to_string(bin.size()) + " bytes)");
            buffer.data = bin.first(*byteLength);
            return {};
        }
        if (!IsDataUri(uri))
            return MakeError("buffer " + std::to_string(index) + " names the outside file '" + std::string(uri) +
                             "'; an asset package is one self-contained file");
        auto bytes = DecodeDataUri(uri);
        // The decoded size must match exactly here, because a data URI has no padding bytes that
        // could explain a difference.
        if (!bytes || bytes->size() != *byteLength)
            return MakeError("buffer " + std::to_string(index) + ": its data URI does not hold its " + std::to_string(*byteLength) +
                             " bytes");
        doc.ownBuffers.push_back(std::move(*bytes));
        buffer.data = doc.ownBuffers.back();  // the vector's storage stays where it is when the list grows
        return {};
    }

    // Reads where a view lies and, when it is compressed, its meshopt description. Whether its
    // range fits the buffer cannot be tested yet, because the buffers may come later in the JSON;
    // that check is due before the bytes are used.
    Result<void> ReadBufferView(dom::object o, size_t index, BufferView& view) {
        bool hasBuffer = false, hasLength = false;
        for (dom::key_value_pair f : o) {
            if (f.key == "buffer")
                hasBuffer = ToInt(f.value, view.buffer);
            else if (f.key == "byteOffset") {
                if (!ToSize(f.value, view.byteOffset)) view.byteOffset = 0;
            } else if (f.key == "byteLength")
                hasLength = ToSize(f.value, view.byteLength);
            else if (f.key == "byteStride") {
                if (!ToSize(f.value, view.byteStride)) view.byteStride = 0;
            } else if (f.key == "extensions") {
                dom::element meshopt;
                if (f.value["EXT_meshopt_compression"].get(meshopt) == simdjson::SUCCESS) {
                    // Created before it is filled, so a view with `meshopt` set is a compressed
                    // one. Its buffer, offset and length there name the compressed bytes, while
                    // the view's own fields describe the decoded ones.
                    view.meshopt.emplace();
                    ORVEX_TRY(ReadMeshoptView(meshopt, index, *view.meshopt));
                }
            }
        }
        if (!hasBuffer) return Missing("buffer view", index, "buffer");
        if (!hasLength) return Missing("buffer view", index, "byteLength");
        // The limits are glTF's own. A stride of 0 means that none was given and passes both
        // tests; 12 passes, 10 and 256 do not.
        if (view.byteStride > 252 || view.byteStride % 4 != 0)
            return MakeError("buffer view " + std::to_string(index) + " has a stride that is not a multiple of 4 up to 252");
        return {};
    }

    // Reads the extension's own description of the compressed bytes. It is stricter than the view
    // around it: a broken offset is an error instead of 0, since decoding from the wrong place
    // would yield nonsense. A missing filter is allowed and leaves the default.
    static Result<void> ReadMeshoptView(dom::element e, size_t index, MeshoptView& m) {
        const std::string what = "buffer view " + std::to_string(index) + ": its meshopt compression";
        dom::object o;
        if (e.get_object().get(o) != simdjson::SUCCESS) return MakeError(what + " is not an object");
        bool hasBuffer = false, hasLength = false, hasStride = false, hasCount = false, hasMode = false;
        for (dom::key_value_pair f : o) {
            if (f.key == "buffer")
                hasBuffer = ToInt(f.value, m.buffer);
            else if (f.key == "byteOffset") {
                if (!ToSize(f.value, m.byteOffset)) return MakeError(what + " has a broken offset");
            } else if (f.key == "byteLength")
                hasLength = ToSize(f.value, m.byteLength);
            else if (f.key == "byteStride")
                hasStride = ToSize(f.value, m.byteStride);
            else if (f.key == "count")
                hasCount = ToSize(f.value, m.count);
            else if (f.key == "mode") {
                std::string_view mode;
                // A mode that is not a string leaves `mode` empty, and the chain below then
                // refuses it as unknown.
                hasMode = ToString(f.value, mode);
                if (mode == "ATTRIBUTES")
                    m.mode = MeshoptMode::Attributes;
                else if (mode == "TRIANGLES")
                    m.mode = MeshoptMode::Triangles;
                else if (mode == "INDICES")
                    m.mode = MeshoptMode::Indices;
                else
                    return MakeError(what + " has an unknown mode");
            } else if (f.key == "filter") {
                std::string_view filter;
                if (!ToString(f.value, filter)) return MakeError(what + " has a broken filter");
                if (filter == "NONE")
                    m.filter = MeshoptFilter::None;
                else if (filter == "OCTAHEDRAL")
                    m.filter = MeshoptFilter::Octahedral;
                else if (filter == "QUATERNION")
                    m.filter = MeshoptFilter::Quaternion;
                else if (filter == "EXPONENTIAL")
                    m.filter = MeshoptFilter::Exponential;
                else
                    return MakeError(what + " has an unknown filter");
            }
        }
        if (!hasBuffer || !hasLength || !hasStride || !hasCount || !hasMode)
            return MakeError(what + " lacks its buffer, byteLength, byteStride, count or mode");
        return {};
    }

    // The names are case-sensitive, as in glTF; nullopt makes ReadAccessor refuse the file, since
    // the size of an element would be unknown.
    static std::optional<ElementType> ParseElementType(std::string_view s) {
        if (s == "SCALAR") return ElementType::Scalar;
        if (s == "VEC2") return ElementType::Vec2;
        if (s == "VEC3") return ElementType::Vec3;
        if (s == "VEC4") return ElementType::Vec4;
        if (s == "MAT2") return ElementType::Mat2;
        if (s == "MAT3") return ElementType::Mat3;
        if (s == "MAT4") return ElementType::Mat4;
        return std::nullopt;
    }

    // Reads how a run of elements is laid out. The component type, count and element type are
    // required, for without them the bytes have no meaning; a broken offset reads as 0 and a
    // broken view as -1, meaning none.
    Result<void> ReadAccessor(dom::object o, size_t index, Accessor& a) {
        bool hasComponentType = false, hasCount = false;
        std::optional<ElementType> type;
        std::optional<dom::element> sparse;
        for (dom::key_value_pair f : o) {
            if (f.key == "bufferView") {
                if (!ToInt(f.value, a.bufferView)) a.bufferView = -1;
            } else if (f.key == "byteOffset") {
                if (!ToSize(f.value, a.byteOffset)) a.byteOffset = 0;
            } else if (f.key == "normalized") {
                if (!ToBool(f.value, a.normalized)) a.normalized = false;
            } else if (f.key == "componentType")
                hasComponentType = ToInt(f.value, a.componentType);
            else if (f.key == "count")
                hasCount = ToSize(f.value, a.count);
            else if (f.key == "type") {
                std::string_view s;
                type = ToString(f.value, s) ? ParseElementType(s) : std::nullopt;
                if (!type) return MakeError("accessor " + std::to_string(index) + " has an unknown element type");
            } else if (f.key == "sparse")
                sparse = f.value;
        }
        if (!hasComponentType) return Missing("accessor", index, "componentType");
        // Refuses codes beyond either end of the range, among them the int limits that ToInt gives
        // for huge numbers.
        if (a.componentType < COMPONENT_BYTE || a.componentType > COMPONENT_DOUBLE)
            return MakeError("accessor " + std::to_string(index) + " has an unknown component type");
        if (!hasCount) return Missing("accessor", index, "count");
        if (!type) return Missing("accessor", index, "type");
        a.type = *type;
        if (sparse) {
            // Sparse accessors are refused where they are read; their views are checked with the rest.
            a.isSparse = true;
            dom::element indices, values;
            // Both parts are needed: the indices say which elements are replaced, the values say
            // with what. Each part has a buffer view of its own, whose index is kept so that it
            // can be checked later.
            if ((*sparse)["indices"].get(indices) != simdjson::SUCCESS || (*sparse)["values"].get(values) != simdjson::SUCCESS)
                return MakeError("accessor " + std::to_string(index) + " is sparse without its indices or values");
            dom::element view;
            if (indices["bufferView"].get(view) != simdjson::SUCCESS || !ToInt(view, a.sparseIndicesView) ||
                values["bufferView"].get(view) != simdjson::SUCCESS || !ToInt(view, a.sparseValuesView))
                return MakeError("accessor " + std::to_string(index) + " is sparse without its buffer views");
        }
        return {};
    }

    // An image has exactly one source: a buffer view or a URI. A data URI is decoded at once into
    // `bytes`, so that later steps need not know the encoding.
    Result<void> ReadImage(dom::object o, size_t index, Image& image) {
        bool hasView = false;
        std::optional<std::string_view> uri;
        for (dom::key_value_pair f : o) {
            if (f.key == "name")
                ToString(f.value, image.name);
            else if (f.key == "bufferView") {
                hasView = true;
                if (!ToInt(f.value, image.bufferView)) return MakeError("image " + std::to_string(index) + " has a broken buffer view");
            } else if (f.key == "uri") {
                std::string_view s;
                if (!ToString(f.value, s)) return MakeError("image " + std::to_string(index) + " has a broken URI");
                uri = s;
            }
        }
        // With both present it would be unclear which picture is meant, so neither is preferred.
        if (hasView && uri) return MakeError("image " + std::to_string(index) + " has both a buffer view and a URI");
        if (!hasView && !uri) return MakeError("image " + std::to_string(index) + " has neither a buffer view nor a URI");
        if (uri) {
            if (!IsDataUri(*uri))
                image.uri = *uri;  // refused by the package reader, which names it
            else if (auto bytes = DecodeDataUri(*uri); bytes && !bytes->empty())
                image.bytes = std::move(*bytes);
            else
                return MakeError("image " + std::to_string(index) + ": its data URI cannot be read");
        }
        return {};
    }

    // Keeps the ordinary image and the WebP one side by side, without choosing between them. A
    // file may give both, with the ordinary one for readers that lack the extension. Missing steps
    // in the chained lookup simply leave `webpSource` at its default.
    Result<void> ReadTexture(dom::object o, size_t, Texture& texture) {
        dom::element source, webp;
        if (o["source"].get(source) == simdjson::SUCCESS && !ToInt(source, texture.source)) texture.source = -1;
        if (o["extensions"]["EXT_texture_webp"]["source"].get(webp) == simdjson::SUCCESS && !ToInt(webp, texture.webpSource))
            texture.webpSource = -1;
        return {};
    }

    // Takes the name and the base colour; other properties of the material are passed over. A
    // wrong type reads as absent here, so this method itself reports no error.
    Result<void> ReadMaterial(dom::object o, size_t, Material& material) {
        for (dom::key_value_pair f : o) {
            if (f.key == "name")
                ToString(f.value, material.name);
            else if (f.key == "pbrMetallicRoughness") {
                dom::object pbr;
                if (f.value.get_object().get(pbr) != simdjson::SUCCESS) continue;
                dom::element e;
                // Four numbers or nothing: a colour given with three counts as not given.
                if (pbr["baseColorFactor"].get(e) == simdjson::SUCCESS) material.baseColorFactor = ToNumbers<4>(e);
                dom::element texture, textureIndex;
                if (pbr["baseColorTexture"].get(texture) == simdjson::SUCCESS && texture["index"].get(textureIndex) == simdjson::SUCCESS &&
                    !ToInt(textureIndex, material.baseColorTexture))
                    material.baseColorTexture = -1;
                // The set of texture coordinates and the transform belong to the texture
                // reference, so they are looked up just when there is one.
                if (material.baseColorTexture >= 0) {
                    dom::element texCoord, transform;
                    if (texture["texCoord"].get(texCoord) == simdjson::SUCCESS && !ToInt(texCoord, material.baseColorTexCoord))
                        material.baseColorTexCoord = 0;
                    if (texture["extensions"]["KHR_texture_transform"].get(transform) == simdjson::SUCCESS)
                        material.baseColorTransform = ReadTextureTransform(transform);
                }
            }
        }
        return {};
    }

    // Each part is read on its own, so a broken scale does not lose a good offset; what is missing
    // keeps its default from TextureTransform. The transform's own texCoord is stored apart from
    // `baseColorTexCoord`, which lets a later step see that the extension names one.
    static TextureTransform ReadTextureTransform(dom::element e) {
        TextureTransform t;
        dom::element v;
        if (e["offset"].get(v) == simdjson::SUCCESS)
            if (auto n = ToNumbers<2>(v)) t.offset = *n;
        if (e["scale"].get(v) == simdjson::SUCCESS)
            if (auto n = ToNumbers<2>(v)) t.scale = *n;
        double rotation;
        if (e["rotation"].get(v) == simdjson::SUCCESS && v.get_double().get(rotation) == simdjson::SUCCESS) t.rotation = rotation;
        int texCoord;
        if (e["texCoord"].get(v) == simdjson::SUCCESS && ToInt(v, texCoord)) t.texCoord = texCoord;
        return t;
    }

    Result<void> ReadMesh(dom::object o, size_t index, Mesh& mesh) {
        for (dom::key_value_pair f : o) {
            if (f.key == "name")
                ToString(f.value, mesh.name);
            else if (f.key == "primitives") {
                dom::array list;
                // A "primitives" that is not a list leaves the mesh without any, the same leniency
                // that Each has for the top-level lists.
                if (f.value.get_array().get(list) != simdjson::SUCCESS) continue;
                mesh.primitives.resize(list.size());
                size_t i = 0;
                for (dom::element entry : list) ORVEX_TRY(ReadPrimitive(entry, index, mesh.primitives[i++]));
            }
        }
        return {};
    }

    // Reads one drawable part of a mesh. The accessor indices are stored as given;
    // CheckPrimitiveIndices later looks at `indices` but not at the attributes.
    Result<void> ReadPrimitive(dom::element entry, size_t meshIndex, Primitive& p) {
        dom::object o;
        if (entry.get_object().get(o) != simdjson::SUCCESS)
            return MakeError("mesh " + std::to_string(meshIndex) + " has a primitive that is not an object");
        bool hasAttributes = false;
        for (dom::key_value_pair f : o) {
            if (f.key == "mode") {
                if (!ToInt(f.value, p.mode)) p.mode = MODE_TRIANGLES;
            } else if (f.key == "indices") {
                if (!ToInt(f.value, p.indices)) p.indices = -1;
            } else if (f.key == "material") {
                if (!ToInt(f.value, p.material)) p.material = -1;
            } else if (f.key == "attributes") {
                dom::object attributes;
                if (f.value.get_object().get(attributes) != simdjson::SUCCESS) continue;
                hasAttributes = true;
                for (dom::key_value_pair a : attributes) {
                    int index;
                    // Tested before the name, so a broken index is an error even for an attribute
                    // that is not kept, such as a colour.
                    if (!ToInt(a.value, index))
                        return MakeError("mesh " + std::to_string(meshIndex) + " has an attribute that is not an accessor index");
                    if (a.key == "POSITION")
                        p.position = index;
                    else if (a.key == "NORMAL")
                        p.normal = index;
                    else if (a.key == "TEXCOORD_0")
                        p.texcoord0 = index;
                    else if (a.key == "TEXCOORD_1")
                        p.texcoord1 = index;
                }
            } else if (f.key == "extensions") {
                dom::element draco;
                if (f.value["KHR_draco_mesh_compression"].get(draco) == simdjson::SUCCESS) ORVEX_TRY(ReadDraco(draco, meshIndex, p));
            }
        }
        // Also reached when "attributes" is there but is not an object.
        if (!hasAttributes) return MakeError("mesh " + std::to_string(meshIndex) + " has a primitive without attributes");
        return {};
    }

    // Reads where the Draco data lies and which attribute in it is which. The numbers here are ids
    // inside the Draco data, not accessor indices: POSITION may be accessor 7 in the primitive and
    // id 0 here, so the two sets have fields of their own.
    static Result<void> ReadDraco(dom::element e, size_t meshIndex, Primitive& p) {
        const std::string what = "mesh " + std::to_string(meshIndex) + ": its Draco compression";
        dom::element view, attributes;
        // A view of 0 or more is what marks the primitive as compressed for CheckPrimitiveIndices,
        // so a negative one cannot be let through.
        if (e["bufferView"].get(view) != simdjson::SUCCESS || !ToInt(view, p.dracoView) || p.dracoView < 0)
            return MakeError(what + " lacks its buffer view");
        dom::object list;
        if (e["attributes"].get(attributes) != simdjson::SUCCESS || attributes.get_object().get(list) != simdjson::SUCCESS)
            return MakeError(what + " lacks its attributes");
        for (dom::key_value_pair a : list) {
            int id;
            if (!ToInt(a.value, id) || id < 0) return MakeError(what + " has an attribute id that is not a number");
            if (a.key == "POSITION")
                p.dracoPosition = id;
            else if (a.key == "NORMAL")
                p.dracoNormal = id;
            else if (a.key == "TEXCOORD_0")
                p.dracoTexcoord0 = id;
            else if (a.key == "TEXCOORD_1")
                p.dracoTexcoord1 = id;
        }
        return {};
    }

    // Reads an object's name, mesh, children and placement. The matrix and the separate
    // translation, rotation and scale are all kept as found, without combining them. A placement
    // list of the wrong length reads as absent, but broken children are an error, because dropping
    // one would remove a whole branch.
    Result<void> ReadNode(dom::object o, size_t index, Node& node) {
        for (dom::key_value_pair f : o) {
            if (f.key == "name")
                ToString(f.value, node.name);
            else if (f.key == "mesh") {
                if (!ToInt(f.value, node.mesh)) node.mesh = -1;
            } else if (f.key == "children")
                ORVEX_TRY(ToIndices(f.value, node.children, "the children of node " + std::to_string(index)));
            else if (f.key == "matrix")
                node.matrix = ToNumbers<16>(f.value);
            else if (f.key == "translation")
                node.translation = ToNumbers<3>(f.value);
            else if (f.key == "rotation")
                node.rotation = ToNumbers<4>(f.value);
            else if (f.key == "scale")
                node.scale = ToNumbers<3>(f.value);
            else if (f.key == "extras")
                node.extras = f.value;
        }
        return {};
    }

    Result<void> ReadScene(dom::object o, size_t index, Scene& scene) {
        dom::element nodes;
        // A scene without "nodes" is an empty scene; one whose "nodes" is broken is an error.
        if (o["nodes"].get(nodes) == simdjson::SUCCESS)
            ORVEX_TRY(ToIndices(nodes, scene.nodes, "the objects of scene " + std::to_string(index)));
        return {};
    }

    // Channels and samplers are treated differently on purpose of their numbering: a channel names
    // its sampler by position, so a sampler left out would shift those after it, and a broken one
    // is an error. Nothing here refers to a channel by position, so an unusable one can be
    // dropped.
    Result<void> ReadAnimation(dom::object o, size_t index, Animation& animation) {
        for (dom::key_value_pair f : o) {
            if (f.key == "name")
                ToString(f.value, animation.name);
            else if (f.key == "extras")
                animation.extras = f.value;
            else if (f.key == "channels") {
                dom::array list;
                if (f.value.get_array().get(list) != simdjson::SUCCESS) continue;
                animation.channels.reserve(list.size());
                for (dom::element entry : list)
                    if (auto channel = ReadChannel(entry)) animation.channels.push_back(*channel);
            } else if (f.key == "samplers") {
                dom::array list;
                if (f.value.get_array().get(list) != simdjson::SUCCESS) continue;
                animation.samplers.reserve(list.size());
                for (dom::element entry : list) {
                    AnimationSampler s;
                    dom::element input, output, interpolation;
                    if (entry["input"].get(input) != simdjson::SUCCESS || !ToInt(input, s.input) ||
                        entry["output"].get(output) != simdjson::SUCCESS || !ToInt(output, s.output))
                        return MakeError("animation " + std::to_string(index) + " has a sampler without its input or output");
                    // The result is ignored: a missing or broken interpolation leaves the default
                    // from AnimationSampler.
                    if (entry["interpolation"].get(interpolation) == simdjson::SUCCESS) ToString(interpolation, s.interpolation);
                    animation.samplers.push_back(s);
                }
            }
        }
        return {};
    }

    // A channel without a sampler says nothing and is left out; one without a target node or path
    // is kept, for the package reader to skip with a warning.
    static std::optional<AnimationChannel> ReadChannel(dom::element entry) {
        AnimationChannel channel;
        dom::element sampler, target, node, path;
        if (entry["sampler"].get(sampler) != simdjson::SUCCESS || !ToInt(sampler, channel.sampler)) return std::nullopt;
        if (entry["target"].get(target) != simdjson::SUCCESS) return channel;
        if (target["path"].get(path) != simdjson::SUCCESS || !ToString(path, channel.targetPath)) channel.targetPath = {};
        if (target["node"].get(node) != simdjson::SUCCESS || !ToInt(node, channel.targetNode)) channel.targetNode = -1;
        return channel;
    }

    // Every primitive's index list exists and lies in a buffer view, used or not.
    Result<void> CheckPrimitiveIndices() const {
        for (size_t m = 0; m < doc.meshes.size(); ++m)
            for (const Primitive& p : doc.meshes[m].primitives) {
                // Negative means that the primitive has no index list and its points are used in
                // order.
                if (p.indices < 0) continue;
                // An index that ToInt clamped to 2147483647 fails here, which is why clamping is
                // enough. The sign is tested before the cast, since -1 as a size_t would be a huge
                // number.
                if (static_cast<size_t>(p.indices) >= doc.accessors.size())
                    return MakeError("mesh " + std::to_string(m) + " names a missing index accessor");
                if (p.dracoView >= 0) continue;  // decoded from the Draco mesh
                // The accessor is known to exist by now. Its view may still be -1, for an accessor
                // that names none, and that is refused below.
                const int view = doc.accessors[static_cast<size_t>(p.indices)].bufferView;
                if (view < 0 || static_cast<size_t>(view) >= doc.bufferViews.size())
                    return MakeError("mesh " + std::to_string(m) + " has indices outside any buffer view");
            }
        return {};
    }
};

}  // namespace

// Reads a file made of a 12-byte header, a JSON chunk and an optional binary chunk. The parser
// must not be reused or destroyed while the Document is in use, because the names and JSON values
// it holds belong to the parser's result.
Result<void> ReadGlb(dom::parser& parser, std::span<const uint8_t> bytes, Document& document) {
    // 20 bytes are the header and the JSON chunk's length and type; the fixed offsets below rely
    // on them being there.
    if (bytes.size() < 20 || std::memcmp(bytes.data(), "glTF", 4) != 0) return MakeError("it is not a glTF binary file");
    if (bytes.size() > std::numeric_limits<uint32_t>::max()) return MakeError("it is larger than 4 GB");
    // Lengths are widened to 64 bits so that sums such as 20 + jsonLength cannot wrap round and
    // slip under the limit.
    const uint64_t length = ReadU32(bytes.data() + 8);
    const uint64_t jsonLength = ReadU32(bytes.data() + 12);
    const uint64_t jsonEnd = 20 + jsonLength;
    // The stated length may be smaller than the data, in which case the bytes after it are
    // ignored; a larger one means a file cut short. From here on the chunks are measured against
    // `length`.
    if (length > bytes.size() || jsonLength < 1 || jsonEnd > length || ReadU32(bytes.data() + 16) != CHUNK_JSON)
        return MakeError("its header or JSON chunk is damaged");

    // The binary chunk, when the file has one (it may be left out when there is nothing in it).
    std::span<const uint8_t> bin;
    const bool hasBin = jsonEnd != length;
    if (hasBin) {
        // 12 is the chunk's 8-byte header plus the smallest content of 4 bytes, so the two header
        // reads below stay inside the file.
        if (jsonEnd + 12 > length) return MakeError("its binary chunk is cut short");
        const uint64_t binLength = ReadU32(bytes.data() + jsonEnd);
        // Bytes that follow the binary chunk within `length` are accepted and not looked at.
        if (binLength < 4 || binLength % 4 != 0 || jsonEnd + 8 + binLength > length || ReadU32(bytes.data() + jsonEnd + 4) != CHUNK_BIN)
            return MakeError("its binary chunk is damaged");
        bin = bytes.subspan(static_cast<size_t>(jsonEnd + 8), static_cast<size_t>(binLength));
    }

    // The parser reads a little past the end of its text; the bytes after the JSON chunk serve when
    // there are enough of them, else the parser takes a padded copy.
    const bool padded = bytes.size() - jsonEnd >= simdjson::SIMDJSON_PADDING;
    dom::element root;
    if (auto error = parser.parse(bytes.data() + 20, static_cast<size_t>(jsonLength), !padded).get(root))
        return MakeError(std::string("its JSON cannot be read (") + simdjson::error_message(error) + ")");
    return DocumentReader(document, bin, hasBin).Read(root);
}

}  // namespace engine::gltf
