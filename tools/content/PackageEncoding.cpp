/*
 * Takes a binary glTF package apart, re-encodes its geometry and pictures, and writes it back as
 * one binary file. EncodePackage drives the work: Package::Read splits the input into JSON and one
 * byte vector per buffer view, at most one geometry encoder and then the picture encoder change
 * them, Compact drops what became unreferenced, and Write lays out the result. The encoders share
 * the Package and mostly append new views and accessors, leaving the replaced ones behind, so
 * Compact has to run after them and before Write. Errors travel back as Result values, and no
 * output is produced after one.
 */
#include "tools/content/PackageEncoding.h"

#include <draco/compression/decode.h>
#include <draco/compression/encode.h>
#include <draco/mesh/mesh.h>
#include <meshoptimizer.h>
#include <webp/encode.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <set>

#include "engine/io/Io.h"

namespace contentgen {

using Bytes = std::vector<std::uint8_t>;
using engine::MakeError;
using engine::Result;
using nlohmann::json;

// Matching is exact and case-sensitive: "draco" is found, "Draco" gives nullopt.
std::optional<GeometryEncoding> ParseGeometryEncoding(const std::string& name) {
    if (name == "plain") return GeometryEncoding::Plain;
    if (name == "quantize") return GeometryEncoding::Quantize;
    if (name == "meshopt") return GeometryEncoding::Meshopt;
    if (name == "draco") return GeometryEncoding::Draco;
    return std::nullopt;
}

namespace {

// These are the numeric codes glTF uses in an accessor's componentType and a buffer view's target.
constexpr int FLOAT = 5126, BYTE = 5120, UNSIGNED_SHORT = 5123, UNSIGNED_INT = 5125;
constexpr int ARRAY_BUFFER = 34962, ELEMENT_ARRAY_BUFFER = 34963;

// Types outside this list, such as matrices, give 0, which makes Floats return an empty vector for
// them.
int Components(const std::string& type) {
    if (type == "SCALAR") return 1;
    if (type == "VEC2") return 2;
    if (type == "VEC3") return 3;
    if (type == "VEC4") return 4;
    return 0;
}

// The default covers the two four-byte types, UNSIGNED_INT and FLOAT.
int ComponentBytes(int componentType) {
    switch (componentType) {
        case 5120:
        case 5121: return 1;
        case 5122:
        case 5123: return 2;
        default: return 4;
    }
}

void Append(Bytes& out, const void* p, size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    out.insert(out.end(), b, b + n);
}

// Fills up to the next multiple of four: 10 bytes become 12, and 12 stay 12. Write relies on this
// to align each block it places in the binary chunk.
void Pad(Bytes& out, std::uint8_t with = 0) {
    while (out.size() % 4) out.push_back(with);
}

// Creates each list on first use and adds a name at most once, so repeated calls do no harm. A
// package with an extensionsRequired list is refused by Read, so output marked here as required
// cannot be encoded a second time.
void AddExtension(json& doc, const char* name, bool required) {
    for (const char* key : {"extensionsUsed", "extensionsRequired"}) {
        if (std::string(key) == "extensionsRequired" && !required) continue;
        json& list = doc[key];
        if (!list.is_array()) list = json::array();
        if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
    }
}

// A package taken apart: its JSON, and the bytes of each buffer view (decoded or not).
class Package {
public:
    json doc;
    // views[i] holds the bytes of doc["bufferViews"][i], and both must grow and be renumbered
    // together. Write recomputes the offsets and lengths in the JSON, so between Read and Write
    // the size of the vector is what counts.
    std::vector<Bytes> views;
    // Views written compressed: the meshopt description of the view, without its place.
    std::map<size_t, json> meshopt;
    // Has the same keys as meshopt. For such a view, views still holds the uncompressed bytes,
    // because Write needs their size for the decoded length.
    std::map<size_t, Bytes> compressed;

    Result<void> Read(std::span<const std::uint8_t> glb) {
        // Copies the value out with memcpy because the position need not be aligned for a 32-bit
        // read.
        auto u32 = [&](size_t at) {
            std::uint32_t v;
            std::memcpy(&v, glb.data() + at, 4);
            return v;
        };
        // 20 bytes are the 12-byte file header plus the 8-byte header of the JSON chunk, whose
        // length stands at byte 12.
        if (glb.size() < 20 || std::memcmp(glb.data(), "glTF", 4) != 0) return MakeError("not a glTF binary file");
        const size_t jsonLength = u32(12);
        if (20 + jsonLength > glb.size()) return MakeError("its JSON chunk is cut short");
        // With exceptions turned off, a syntax error gives a discarded value, which the is_object
        // test then catches together with valid JSON of the wrong kind.
        doc = json::parse(glb.begin() + 20, glb.begin() + 20 + static_cast<std::ptrdiff_t>(jsonLength), nullptr, false);
        if (!doc.is_object()) return MakeError("its JSON cannot be read");
        std::span<const std::uint8_t> bin;
        // The 8 bytes after the JSON are the next chunk's length and type. Without such a chunk
        // bin stays empty, and a view with a length above zero is then refused below.
        if (20 + jsonLength + 8 <= glb.size()) bin = glb.subspan(20 + jsonLength + 8, u32(20 + jsonLength));
        if (doc.contains("extensionsRequired")) return MakeError("it is encoded already");
        for (const json& v : doc.value("bufferViews", json::array())) {
            const size_t offset = v.value("byteOffset", 0), length = v.value("byteLength", 0);
            if (v.value("buffer", 0) != 0 || offset + length > bin.size()) return MakeError("a buffer view lies outside the binary chunk");
            // Each view gets its own copy, so an encoder can replace or resize one without moving
            // the others.
            views.emplace_back(bin.begin() + static_cast<std::ptrdiff_t>(offset),
                               bin.begin() + static_cast<std::ptrdiff_t>(offset + length));
        }
        return {};
    }

    json& Accessor(int index) { return doc["accessors"][static_cast<size_t>(index)]; }

    // The floats of a float accessor that has a view of its own.
    std::vector<float> Floats(int accessor) {
        const json& a = Accessor(accessor);
        const Bytes& view = views[a["bufferView"].get<size_t>()];
        // The values are read as one unbroken run of count times components floats, starting at
        // the accessor's byteOffset. Callers check that componentType is FLOAT first.
        std::vector<float> out(a["count"].get<size_t>() * static_cast<size_t>(Components(a["type"])));
        std::memcpy(out.data(), view.data() + a.value("byteOffset", 0), out.size() * 4);
        return out;
    }

    // Widens 8-, 16- and 32-bit indices alike to 32 bits, so the encoders need to handle only one
    // form.
    std::vector<std::uint32_t> Indices(int accessor) {
        const json& a = Accessor(accessor);
        const Bytes& view = views[a["bufferView"].get<size_t>()];
        const int size = ComponentBytes(a["componentType"]);
        std::vector<std::uint32_t> out(a["count"].get<size_t>());
        for (size_t i = 0; i < out.size(); ++i) {
            const std::uint8_t* p = view.data() + a.value("byteOffset", 0) + i * static_cast<size_t>(size);
            if (size == 1)
                out[i] = *p;
            else if (size == 2) {
                std::uint16_t s;
                std::memcpy(&s, p, 2);
                out[i] = s;
            } else
                std::memcpy(&out[i], p, 4);
        }
        return out;
    }

    // Appends to the JSON array and to views in one step, which keeps their numbering equal, and
    // returns the new index. A target of 0 leaves the field out, as Draco needs for a view that is
    // not a vertex or index buffer. Adding a view may move the others, so references into views do
    // not survive this call.
    int AddView(Bytes bytes, int target) {
        json v = {{"buffer", 0}, {"byteLength", bytes.size()}};
        if (target) v["target"] = target;
        doc["bufferViews"].push_back(v);
        views.push_back(std::move(bytes));
        return static_cast<int>(views.size()) - 1;
    }

    // Appending may reallocate the accessors array, so a reference obtained from Accessor must not
    // be used after this call.
    int AddAccessor(json a) {
        doc["accessors"].push_back(std::move(a));
        return static_cast<int>(doc["accessors"].size()) - 1;
    }

    // Every primitive, with a way to change it.
    template <class F>
    void EachPrimitive(F f) {
        for (json& mesh : doc["meshes"])
            for (json& p : mesh["primitives"]) f(p);
    }

    // Drops the accessors and views nothing uses any more, renumbering what refers to them.
    void Compact() {
        // An ordered set, so surviving accessors keep their relative order: if 1, 4 and 6 are
        // used, they become 0, 1 and 2.
        std::set<int> usedAccessors;
        EachPrimitive([&](json& p) {
            for (auto& [k, v] : p["attributes"].items()) usedAccessors.insert(v.get<int>());
            if (p.contains("indices")) usedAccessors.insert(p["indices"].get<int>());
        });
        for (json& a : doc.value("animations", json::array()))
            for (json& s : a["samplers"]) usedAccessors.insert(s["input"].get<int>()), usedAccessors.insert(s["output"].get<int>());
        std::map<int, int> accessorMap;
        json accessors = json::array();
        for (int i : usedAccessors) {
            accessorMap[i] = static_cast<int>(accessors.size());
            accessors.push_back(Accessor(i));
        }
        // The array is replaced before references to views are collected below, because those are
        // pointers into the new accessors.
        doc["accessors"] = accessors;
        EachPrimitive([&](json& p) {
            for (auto& [k, v] : p["attributes"].items()) v = accessorMap[v.get<int>()];
            if (p.contains("indices")) p["indices"] = accessorMap[p["indices"].get<int>()];
        });
        if (doc.contains("animations"))
            for (json& a : doc["animations"])
                for (json& s : a["samplers"])
                    s["input"] = accessorMap[s["input"].get<int>()], s["output"] = accessorMap[s["output"].get<int>()];

        // These pointers lead into the JSON itself, so nothing may be added to the arrays they
        // point into until the new numbers are written through them.
        std::vector<json*> refs;  // everything that names a view
        for (json& a : doc["accessors"])
            if (a.contains("bufferView")) refs.push_back(&a["bufferView"]);
        if (doc.contains("images"))
            for (json& i : doc["images"])
                if (i.contains("bufferView")) refs.push_back(&i["bufferView"]);
        if (doc.contains("extras") && doc["extras"].contains("audioClips"))
            for (json& c : doc["extras"]["audioClips"])
                if (c.contains("bufferView")) refs.push_back(&c["bufferView"]);
        EachPrimitive([&](json& p) {
            if (p.contains("extensions") && p["extensions"].contains("KHR_draco_mesh_compression"))
                refs.push_back(&p["extensions"]["KHR_draco_mesh_compression"]["bufferView"]);
        });
        // Views shared by several users collapse into one key here, so each is moved once and all
        // its users get the same new number.
        std::map<int, int> viewMap;
        for (json* r : refs) viewMap[r->get<int>()] = 0;
        json newViews = json::array();
        std::vector<Bytes> newBytes;
        std::map<size_t, json> newMeshopt;
        std::map<size_t, Bytes> newCompressed;
        for (auto& [old, now] : viewMap) {
            now = static_cast<int>(newViews.size());
            newViews.push_back(doc["bufferViews"][static_cast<size_t>(old)]);
            newBytes.push_back(std::move(views[static_cast<size_t>(old)]));
            // The compression records are keyed by view index and must follow their view to its
            // new number, or Write would attach them to the wrong bytes.
            if (meshopt.count(static_cast<size_t>(old))) {
                newMeshopt[static_cast<size_t>(now)] = meshopt[static_cast<size_t>(old)];
                newCompressed[static_cast<size_t>(now)] = std::move(compressed[static_cast<size_t>(old)]);
            }
        }
        // The pointers still hold old numbers up to this point, and each is visited once, so no
        // number is translated twice.
        for (json* r : refs) *r = viewMap[r->get<int>()];
        doc["bufferViews"] = newViews;
        views = std::move(newBytes);
        meshopt = std::move(newMeshopt);
        compressed = std::move(newCompressed);
    }

    // Sets the final place of every view, then assembles header, JSON and binary chunk. The JSON
    // is turned into text only after the layout is done, since it carries the offsets. Nothing
    // should be read from views by the JSON's offsets before this has run.
    Bytes Write() {
        Bytes bin;
        size_t fallback = 0;
        for (size_t i = 0; i < views.size(); ++i) {
            json& v = doc["bufferViews"][i];
            if (auto it = meshopt.find(i); it != meshopt.end()) {
                // The view's place is in the fallback buffer; its compressed bytes are in the chunk.
                v["buffer"] = 1;
                v["byteOffset"] = fallback;
                v["byteLength"] = views[i].size();
                // The fallback buffer is only counted, never filled, but its views get aligned
                // places all the same: a view of 10 bytes advances the offset by 12.
                fallback += (views[i].size() + 3) / 4 * 4;
                Pad(bin);
                json m = it->second;
                m["buffer"] = 0;
                m["byteOffset"] = bin.size();
                m["byteLength"] = compressed[i].size();
                Append(bin, compressed[i].data(), compressed[i].size());
                v["extensions"]["EXT_meshopt_compression"] = m;
                continue;
            }
            Pad(bin);
            v["buffer"] = 0;
            v["byteOffset"] = bin.size();
            v["byteLength"] = views[i].size();
            Append(bin, views[i].data(), views[i].size());
        }
        Pad(bin);
        doc["buffers"] = json::array({{{"byteLength", bin.size()}}});
        // The second buffer states a length and no data. A reader fills it by decompressing the
        // views that name it as buffer 1.
        if (fallback)
            doc["buffers"].push_back({{"byteLength", fallback}, {"extensions", {{"EXT_meshopt_compression", {{"fallback", true}}}}}});
        // glTF does not allow empty top-level arrays, and EncodePackage adds empty ones so that
        // the encoders can index them.
        if (doc["bufferViews"].empty()) doc.erase("bufferViews");
        if (doc["accessors"].empty()) doc.erase("accessors");
        // The JSON chunk is padded with spaces, which a parser ignores, whereas the binary chunk
        // is padded with zeros.
        std::string text = doc.dump();
        while (text.size() % 4) text.push_back(' ');
        Bytes out;
        // The total length counts the 12-byte header, an 8-byte header per chunk and the padded
        // contents. With 100 bytes of JSON and 40 of binary data that is 12 + 8 + 100 + 8 + 40 =
        // 168. An empty binary chunk is left out altogether, header included.
        const std::uint32_t binChunk = bin.empty() ? 0 : static_cast<std::uint32_t>(8 + bin.size());
        const std::uint32_t header[5] = {0x46546C67, 2, static_cast<std::uint32_t>(12 + 8 + text.size() + binChunk),
                                         static_cast<std::uint32_t>(text.size()), 0x4E4F534A};
        Append(out, header, sizeof header);
        Append(out, text.data(), text.size());
        if (!bin.empty()) {
            const std::uint32_t chunk[2] = {static_cast<std::uint32_t>(bin.size()), 0x004E4942};
            Append(out, chunk, sizeof chunk);
            Append(out, bin.data(), bin.size());
        }
        return out;
    }
};

// ---- quantization ----

std::int8_t Snorm8(float v) { return static_cast<std::int8_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 127.0f)); }

// Replaces float normals and uvs and 32-bit indices with smaller integers where the values allow
// it. Accessors are changed in place under their old index, so primitives need no update.
// Collecting them in sets first means one shared by several primitives is converted once.
void Quantize(Package& pkg) {
    std::set<int> normals, uvs, indices;
    pkg.EachPrimitive([&](json& p) {
        for (auto& [k, v] : p["attributes"].items()) {
            if (k == "NORMAL") normals.insert(v.get<int>());
            if (k.rfind("TEXCOORD_", 0) == 0) uvs.insert(v.get<int>());
        }
        if (p.contains("indices")) indices.insert(p["indices"].get<int>());
    });
    // Narrower indices do not set this, because 16-bit indices are part of core glTF and need no
    // extension.
    bool quantized = false;
    for (int index : normals) {
        json& a = pkg.Accessor(index);
        if (a["componentType"] != FLOAT) continue;
        const std::vector<float> f = pkg.Floats(index);
        Bytes out;
        // Three signed bytes are followed by a zero, because vertex attributes must start on
        // four-byte boundaries. The normal (0, 0.5, -1) is stored as 0, 64, -127, 0.
        for (size_t i = 0; i + 2 < f.size(); i += 3) {
            const std::int8_t n[4] = {Snorm8(f[i]), Snorm8(f[i + 1]), Snorm8(f[i + 2]), 0};
            Append(out, n, 4);
        }
        const int view = pkg.AddView(std::move(out), ARRAY_BUFFER);
        pkg.doc["bufferViews"][static_cast<size_t>(view)]["byteStride"] = 4;
        // The right side is built before the assignment, so the old count can still be read.
        // Replacing the whole object also drops the old byteOffset and any bounds, which described
        // the floats.
        a = {{"bufferView", view}, {"componentType", BYTE}, {"normalized", true}, {"count", a["count"]}, {"type", "VEC3"}};
        quantized = true;
    }
    for (int index : uvs) {
        json& a = pkg.Accessor(index);
        if (a["componentType"] != FLOAT) continue;
        const std::vector<float> f = pkg.Floats(index);
        // Unsigned normalised integers cover only 0 to 1, so a single tiling coordinate such as
        // 1.5 keeps the whole accessor in floats.
        if (std::any_of(f.begin(), f.end(), [](float v) { return v < 0.0f || v > 1.0f; })) continue;
        Bytes out;
        for (float v : f) {
            // 0.25 becomes 16383.75 and is stored as 16384; 1.0 becomes 65535. Two such values
            // fill four bytes, so this view needs no padding or stride.
            const auto q = static_cast<std::uint16_t>(std::lround(v * 65535.0f));
            Append(out, &q, 2);
        }
        const int view = pkg.AddView(std::move(out), ARRAY_BUFFER);
        a = {{"bufferView", view}, {"componentType", UNSIGNED_SHORT}, {"normalized", true}, {"count", a["count"]}, {"type", "VEC2"}};
        quantized = true;
    }
    for (int index : indices) {
        json& a = pkg.Accessor(index);
        if (a["componentType"] != UNSIGNED_INT) continue;
        const std::vector<std::uint32_t> i32 = pkg.Indices(index);
        // One index above 65535 keeps the accessor at 32 bits, since the cast would wrap: 65536
        // would turn into 0.
        if (std::any_of(i32.begin(), i32.end(), [](std::uint32_t i) { return i > 65535; })) continue;
        Bytes out;
        for (std::uint32_t i : i32) {
            const auto s = static_cast<std::uint16_t>(i);
            Append(out, &s, 2);
        }
        a["bufferView"] = pkg.AddView(std::move(out), ELEMENT_ARRAY_BUFFER);
        a["componentType"] = UNSIGNED_SHORT;
        // The new view starts with this accessor's data, so an offset into the old view would
        // point to the wrong place.
        a.erase("byteOffset");
    }
    if (quantized) AddExtension(pkg.doc, "KHR_mesh_quantization", true);
}

// ---- meshopt ----

// What the description of one compressed view adds to the JSON, about.
constexpr size_t MESHOPT_VIEW_COST = 120;

// Quantizes first, then compresses each view that a single accessor fills from its start. Views
// that do not qualify are passed over and written as they are; only a failed encoding ends in an
// error.
Result<void> Meshopt(Package& pkg) {
    // Normals go through the octahedral filter (from their floats); the rest is compressed as it is.
    std::map<int, std::string> role;  // accessor → "attribute", "normal", "triangles", "animation"
    pkg.EachPrimitive([&](json& p) {
        for (auto& [k, v] : p["attributes"].items()) role[v.get<int>()] = k == "NORMAL" ? "normal" : "attribute";
        if (p.contains("indices")) role[p["indices"].get<int>()] = "triangles";
    });
    // emplace leaves an existing role alone, so an accessor also used by geometry keeps its
    // geometry role.
    for (json& a : pkg.doc.value("animations", json::array()))
        for (json& s : a["samplers"])
            for (const char* k : {"input", "output"}) role.emplace(s[k].get<int>(), "animation");
    std::map<int, std::vector<float>> normalFloats;
    // The floats have to be saved before Quantize replaces them with 8-bit values, so that the
    // filter works from full precision. Quantize keeps accessor indices, so these keys stay valid.
    for (auto& [index, r] : role)
        if (r == "normal" && pkg.Accessor(index)["componentType"] == FLOAT) normalFloats[index] = pkg.Floats(index);
    Quantize(pkg);
    for (auto& [index, r] : role) {
        json& a = pkg.Accessor(index);
        if (!a.contains("bufferView") || a.value("byteOffset", 0) != 0) continue;
        const auto viewIndex = a["bufferView"].get<size_t>();
        // Another accessor has already had this view compressed, and a view carries only one
        // compressed form.
        if (pkg.meshopt.count(viewIndex)) continue;
        // This reference stays valid because no view is added inside the loop.
        Bytes& bytes = pkg.views[viewIndex];
        const size_t count = a["count"].get<size_t>();
        if (count == 0) continue;
        json m;
        Bytes out;
        if (r == "triangles") {
            if (count % 3 != 0) continue;
            const std::vector<std::uint32_t> indices = pkg.Indices(index);
            // The encoder's size bound needs the number of vertices, taken as the highest index
            // plus one: indices 0, 2, 5 give 6. The count of zero was ruled out above, so there is
            // a maximum to read.
            const std::uint32_t vertices = *std::max_element(indices.begin(), indices.end()) + 1;
            out.resize(meshopt_encodeIndexBufferBound(count, vertices));
            // The buffer is first sized for the worst case and then cut to the length the encoder
            // returns. It returns 0 on failure, which leaves out empty for the check below.
            out.resize(meshopt_encodeIndexBuffer(out.data(), out.size(), indices.data(), count));
            // The encoder takes 32-bit indices, while byteStride tells the decoder to produce the
            // accessor's own 2- or 4-byte width.
            m = {{"byteStride", ComponentBytes(a["componentType"])}, {"count", count}, {"mode", "TRIANGLES"}};
        } else {
            size_t stride = pkg.doc["bufferViews"][viewIndex].value("byteStride", 0);
            // Without a stated stride the elements are packed: a VEC2 of 16-bit values gives 2 * 2
            // = 4, a VEC4 of floats 4 * 4 = 16.
            if (!stride) stride = static_cast<size_t>(Components(a["type"]) * ComponentBytes(a["componentType"]));
            // The vertex codec accepts only strides that are multiples of four. The size test
            // leaves out views that hold more than this accessor, whose remaining bytes would
            // otherwise be lost.
            if (stride % 4 != 0 || bytes.size() != stride * count) continue;
            if (auto it = normalFloats.find(index); it != normalFloats.end()) {
                std::vector<float> four;
                // The filter reads four floats per element, so each normal gets a zero as its
                // fourth.
                for (size_t i = 0; i + 2 < it->second.size(); i += 3)
                    four.insert(four.end(), {it->second[i], it->second[i + 1], it->second[i + 2], 0.0f});
                bytes.assign(count * 4, 0);
                meshopt_encodeFilterOct(bytes.data(), count, 4, 8, four.data());
                m["filter"] = "OCTAHEDRAL";
            }
            out.resize(meshopt_encodeVertexBufferBound(count, stride));
            out.resize(meshopt_encodeVertexBuffer(out.data(), out.size(), bytes.data(), count, stride));
            m.update({{"byteStride", stride}, {"count", count}, {"mode", "ATTRIBUTES"}});
            // glTF allows byteStride only on views of vertex attributes, so animation views keep
            // none.
            if (r != "animation") pkg.doc["bufferViews"][viewIndex]["byteStride"] = stride;
        }
        if (out.empty()) return MakeError("meshopt could not encode a buffer view");
        // The decoded form of a filtered view is what the filter gives back, not its input.
        if (m.value("filter", "") == "OCTAHEDRAL") meshopt_decodeFilterOct(bytes.data(), count, 4);
        // A view too small to gain (a few animation keys) stays as it is.
        if (out.size() + MESHOPT_VIEW_COST >= bytes.size()) continue;
        // Both records are set together, and only once the compressed form is known to pay. A
        // 200-byte view that shrinks to 90 is left alone, because 90 + 120 is not below 200.
        pkg.meshopt[viewIndex] = m;
        pkg.compressed[viewIndex] = std::move(out);
    }
    if (!pkg.meshopt.empty()) AddExtension(pkg.doc, "EXT_meshopt_compression", true);
    return {};
}

// ---- Draco ----

constexpr int DRACO_POSITION_BITS = 14, DRACO_NORMAL_BITS = 10, DRACO_UV_BITS = 12;

// Turns each indexed triangle primitive with positions into a Draco mesh in a view of its own.
// Each result is decoded again at once, and the new accessors are filled in from that. The old
// accessors stay in place, as other primitives may still use them, until Compact removes those
// without a user.
Result<void> Draco(Package& pkg) {
    Result<void> failed;
    pkg.EachPrimitive([&](json& p) {
        // A missing mode means 4, triangles, in glTF. EachPrimitive cannot be stopped early, so
        // after a failure the remaining primitives return here at once.
        if (!failed || p.value("mode", 4) != 4 || !p["attributes"].contains("POSITION") || !p.contains("indices")) return;
        // Only the vertices this primitive uses, renumbered.
        const std::vector<std::uint32_t> indices = pkg.Indices(p["indices"].get<int>());
        // The map sorts and removes duplicates, so new numbers follow the old order: indices 7, 2,
        // 7, 9 give 2 → 0, 7 → 1 and 9 → 2. order is the way back, here 2, 7, 9.
        std::map<std::uint32_t, std::uint32_t> remap;
        for (std::uint32_t i : indices) remap.emplace(i, 0);
        std::vector<std::uint32_t> order;
        for (auto& [old, now] : remap) {
            now = static_cast<std::uint32_t>(order.size());
            order.push_back(old);
        }
        draco::Mesh mesh;
        mesh.set_num_points(static_cast<std::uint32_t>(order.size()));
        json ids = json::object();
        std::map<std::string, int> attributeOf;
        for (auto& [semantic, accessor] : p["attributes"].items()) {
            draco::GeometryAttribute::Type type;
            if (semantic == "POSITION")
                type = draco::GeometryAttribute::POSITION;
            else if (semantic == "NORMAL")
                type = draco::GeometryAttribute::NORMAL;
            else if (semantic.rfind("TEXCOORD_", 0) == 0)
                type = draco::GeometryAttribute::TEX_COORD;
            else
                continue;
            const json& a = pkg.Accessor(accessor.get<int>());
            if (a["componentType"] != FLOAT) continue;
            const int components = Components(a["type"]);
            const std::vector<float> values = pkg.Floats(accessor.get<int>());
            draco::GeometryAttribute ga;
            // No buffer is passed in; AddAttribute allocates room for the values, which the loop
            // below copies in one vertex at a time.
            ga.Init(type, nullptr, static_cast<std::uint8_t>(components), draco::DT_FLOAT32, false, components * 4, 0);
            // The second argument asks for an identity mapping, so point i uses value i and the
            // values must be stored in the sequence of order.
            const int id = mesh.AddAttribute(ga, true, static_cast<std::uint32_t>(order.size()));
            for (size_t i = 0; i < order.size(); ++i)
                mesh.attribute(id)->SetAttributeValue(draco::AttributeValueIndex(static_cast<std::uint32_t>(i)),
                                                      values.data() + order[i] * static_cast<size_t>(components));
            // The unique id, unlike the position in the mesh, is what the glTF extension refers
            // to, and it is also how the attribute is found again after decoding.
            ids[semantic] = mesh.attribute(id)->unique_id();
            attributeOf[semantic] = id;
        }
        for (size_t t = 0; t + 2 < indices.size(); t += 3)
            mesh.AddFace(
                {draco::PointIndex(remap[indices[t]]), draco::PointIndex(remap[indices[t + 1]]), draco::PointIndex(remap[indices[t + 2]])});
        draco::Encoder encoder;
        encoder.SetAttributeQuantization(draco::GeometryAttribute::POSITION, DRACO_POSITION_BITS);
        encoder.SetAttributeQuantization(draco::GeometryAttribute::NORMAL, DRACO_NORMAL_BITS);
        encoder.SetAttributeQuantization(draco::GeometryAttribute::TEX_COORD, DRACO_UV_BITS);
        encoder.SetSpeedOptions(5, 5);
        draco::EncoderBuffer buffer;
        if (auto status = encoder.EncodeMeshToBuffer(mesh, &buffer); !status.ok()) {
            failed = MakeError("Draco could not encode a primitive (" + status.error_msg_string() + ")");
            return;
        }
        // The accessors describe what a decoder gives back: the points may come out reordered.
        draco::DecoderBuffer in;
        // The decoder buffer only points at the encoded bytes, so buffer must stay alive and
        // unchanged while decoding.
        in.Init(buffer.data(), buffer.size());
        draco::Decoder decoder;
        auto decoded = decoder.DecodeMeshFromBuffer(&in);
        if (!decoded.ok()) {
            failed = MakeError("a Draco primitive does not decode");
            return;
        }
        const draco::Mesh& back = *decoded.value();
        json attributes = json::object();
        for (auto& [semantic, id] : attributeOf) {
            const draco::PointAttribute* att = back.GetAttributeByUniqueId(ids[semantic].get<std::uint32_t>());
            json a = {{"componentType", FLOAT}, {"count", back.num_points()}, {"type", att->num_components() == 3 ? "VEC3" : "VEC2"}};
            // glTF requires bounds on positions. They are taken from the decoded values because
            // quantization may have moved points slightly past the original bounds.
            if (semantic == "POSITION") {
                std::array<float, 3> lo{FLT_MAX, FLT_MAX, FLT_MAX}, hi{-FLT_MAX, -FLT_MAX, -FLT_MAX};
                for (draco::PointIndex i(0); i < back.num_points(); ++i) {
                    float v[3];
                    // Decoded points may share attribute values, so a point index has to be mapped
                    // to its value index first.
                    att->ConvertValue<float>(att->mapped_index(i), 3, v);
                    for (int c = 0; c < 3; ++c) lo[c] = std::min(lo[c], v[c]), hi[c] = std::max(hi[c], v[c]);
                }
                a["min"] = lo;
                a["max"] = hi;
            }
            attributes[semantic] = pkg.AddAccessor(a);
        }
        p["attributes"] = attributes;
        // These accessors name no view, since their data comes out of the Draco stream. The
        // component type is chosen by the decoded number of points, and the count is three per
        // decoded face.
        p["indices"] = pkg.AddAccessor({{"componentType", back.num_points() > 65535 ? UNSIGNED_INT : UNSIGNED_SHORT},
                                        {"count", back.num_faces() * 3},
                                        {"type", "SCALAR"}});
        const int view = pkg.AddView(Bytes(buffer.data(), buffer.data() + buffer.size()), 0);
        p["extensions"]["KHR_draco_mesh_compression"] = {{"bufferView", view}, {"attributes", ids}};
    });
    ORVEX_TRY(failed);
    AddExtension(pkg.doc, "KHR_draco_mesh_compression", true);
    return {};
}

// ---- pictures ----

Result<void> Webp(Package& pkg) {
    // Replaces the bytes of embedded PNG images in place, so view numbers stay as they were and
    // Write picks up the new lengths. Images of other types, or without a view, are passed over.
    if (!pkg.doc.contains("images")) return {};
    for (json& image : pkg.doc["images"]) {
        if (image.value("mimeType", "") != "image/png" || !image.contains("bufferView")) continue;
        Bytes& bytes = pkg.views[image["bufferView"].get<size_t>()];
        auto decoded = engine::io::DecodeImage(bytes, engine::io::PixelLayout::Rgba);
        ORVEX_TRY(decoded);
        auto webp = EncodeWebp(decoded.Value());
        ORVEX_TRY(webp);
        bytes = std::move(webp).Value();
        image["mimeType"] = "image/webp";
    }
    for (json& texture : pkg.doc["textures"]) {
        if (!texture.contains("source")) continue;
        // The source moves under the extension and no plain source is left as a fallback, which is
        // why the extension is listed as required.
        texture["extensions"]["EXT_texture_webp"] = {{"source", texture["source"]}};
        texture.erase("source");
    }
    AddExtension(pkg.doc, "EXT_texture_webp", true);
    return {};
}

}  // namespace

Result<Bytes> EncodeWebp(const engine::io::Image& image) {
    // The encoder trusts the width, height and stride it is given, so a pixel buffer of another
    // size has to be refused before it reads past the end.
    if ((image.channels != 3 && image.channels != 4) || image.pixels.size() != image.RowBytes() * size_t(image.height))
        return MakeError("WebP: the image's pixels do not match its size");
    std::uint8_t* out = nullptr;
    const int stride = static_cast<int>(image.RowBytes());
    // The library allocates the output itself and returns its size, or 0 on failure.
    const size_t size = image.channels == 4 ? WebPEncodeLosslessRGBA(image.pixels.data(), image.width, image.height, stride, &out)
                                            : WebPEncodeLosslessRGB(image.pixels.data(), image.width, image.height, stride, &out);
    if (!size) return MakeError("WebP: the picture could not be encoded");
    Bytes bytes(out, out + size);
    // Memory allocated by the WebP library must be given back through WebPFree, so the bytes are
    // copied out first.
    WebPFree(out);
    return bytes;
}

Result<Bytes> EncodePackage(std::span<const std::uint8_t> glb, const PackageEncoding& encoding) {
    // With nothing to change the input is returned as a byte-for-byte copy without being parsed,
    // so malformed data passes through here without an error.
    if (encoding.geometry == GeometryEncoding::Plain && !encoding.webp) return Bytes(glb.begin(), glb.end());
    Package pkg;
    ORVEX_TRY(pkg.Read(glb));
    // The code that follows indexes and appends to these three arrays, so they have to exist even
    // in a package without geometry. The ones still empty at the end are erased again.
    if (!pkg.doc.contains("meshes")) pkg.doc["meshes"] = json::array();
    if (!pkg.doc.contains("accessors")) pkg.doc["accessors"] = json::array();
    if (!pkg.doc.contains("bufferViews")) pkg.doc["bufferViews"] = json::array();
    switch (encoding.geometry) {
        case GeometryEncoding::Plain: break;
        case GeometryEncoding::Quantize: Quantize(pkg); break;
        case GeometryEncoding::Meshopt: ORVEX_TRY(Meshopt(pkg)); break;
        case GeometryEncoding::Draco: ORVEX_TRY(Draco(pkg)); break;
    }
    if (encoding.webp && pkg.doc.contains("textures")) ORVEX_TRY(Webp(pkg));
    // Without this step the views and accessors that the encoders replaced would be written along
    // with the new ones.
    pkg.Compact();
    if (pkg.doc["meshes"].empty()) pkg.doc.erase("meshes");
    return pkg.Write();
}

}  // namespace contentgen
