/*
 * Uploads pictures, textures, meshes and render targets to GL the first time they are asked for,
 * and returns the stored copy afterwards. The four maps are keyed by source address, and each
 * entry holds a weak reference that tells a live source from a freed one whose address came back.
 * A request checks its input, tries Lookup, and only on a miss builds GL objects and inserts an
 * entry. A hit never rereads the source, so changes made to its data after the first upload do not
 * show. Mesh also works out whether the surface is a closed solid, which ScenePass uses to cull
 * hidden faces.
 */
#include "desktop/render/GpuCache.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <tuple>
#include <vector>

namespace desktop::render {

namespace {

// Finds a live entry for `source`, or makes room for a new one (an entry of a freed source whose
// address was reused is dropped first).
template <class Map>
auto* Lookup(Map& map, const void* key) {
    auto it = map.find(key);
    if (it == map.end()) return static_cast<typename Map::mapped_type*>(nullptr);
    // The weak reference does not keep the source alive; an expired one means the key now belongs
    // to a different object.
    if (it->second.source.expired()) {
        map.erase(it);
        return static_cast<typename Map::mapped_type*>(nullptr);
    }
    return &it->second;
}

template <class Map>
void SweepMap(Map& map) {
    for (auto it = map.begin(); it != map.end();) {
        // erase returns the next valid iterator, so only the other branch advances.
        if (it->second.source.expired())
            it = map.erase(it);
        else
            ++it;
    }
}

// Leaves the new texture bound on the active unit, so callers must bind their own before drawing.
gl::Texture Upload(int width, int height, const std::uint8_t* rgba, GLenum internalFormat, GLenum wrap) {
    gl::Texture texture = gl::NewTexture();
    glBindTexture(GL_TEXTURE_2D, texture.Get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // The minifying filter set below reads mipmaps; without them the texture would be incomplete.
    glGenerateMipmap(GL_TEXTURE_2D);
    gl::SetSampling(GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, static_cast<GLint>(wrap));
    return texture;
}

bool AnyTranslucent(std::span<const std::uint8_t> rgba) {
    for (size_t i = 3; i < rgba.size(); i += 4)
        if (rgba[i] != 255) return true;
    return false;
}

// +1 or -1 when the parts' triangles close around solids all wound the same way (see
// GpuMesh::closedWinding), else 0. Vertices at the same position count as one (a box's corners
// are split by their normals).
int ClosedWinding(const engine::Mesh& mesh) {
    const size_t n = mesh.positions.size();
    // A NaN would break the strict ordering the sort below relies on.
    for (const engine::Vec3& p : mesh.positions)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return 0;
    std::vector<uint32_t> byPosition(n), id(n);
    for (uint32_t i = 0; i < n; ++i) byPosition[i] = i;
    const auto key = [&](uint32_t i) { return std::tie(mesh.positions[i].x, mesh.positions[i].y, mesh.positions[i].z); };
    std::sort(byPosition.begin(), byPosition.end(), [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
    // Equal positions are neighbours after the sort and get one id: sorted A, A, B gives 0, 0, 1.
    // The comparison is exact, so a seam whose corners differ by rounding counts as open.
    for (size_t i = 0, next = 0; i < n; ++i) {
        if (i > 0 && key(byPosition[i]) != key(byPosition[i - 1])) ++next;
        id[byPosition[i]] = static_cast<uint32_t>(next);
    }

    std::vector<std::array<uint32_t, 3>> triangles;
    for (const engine::MeshPart& part : mesh.parts) {
        const size_t first = std::min<size_t>(part.firstIndex, mesh.indices.size());
        const size_t end = first + std::min<size_t>(part.indexCount, mesh.indices.size() - first);
        // Indexing id is in range only because Mesh has already refused indices past the vertices.
        for (size_t t = first; t + 3 <= end; t += 3)
            triangles.push_back({id[mesh.indices[t]], id[mesh.indices[t + 1]], id[mesh.indices[t + 2]]});
    }
    if (triangles.empty()) return 0;
    // Every edge once in each direction.
    std::vector<uint64_t> edges;
    edges.reserve(triangles.size() * 3);
    for (const auto& t : triangles)
        for (int e = 0; e < 3; ++e) {
            // Two corners at one position leave a triangle without area, and its edges could not
            // be paired.
            if (t[e] == t[(e + 1) % 3]) return 0;
            // The start goes in the high half and the end in the low half, so swapping the halves
            // gives the reverse edge: 2 to 5 becomes 5 to 2.
            edges.push_back(uint64_t{t[e]} << 32 | t[(e + 1) % 3]);
        }
    std::sort(edges.begin(), edges.end());
    // A repeated directed edge means that neighbours are wound differently or that more than two
    // triangles meet there.
    if (std::adjacent_find(edges.begin(), edges.end()) != edges.end()) return 0;
    for (uint64_t e : edges)
        if (!std::binary_search(edges.begin(), edges.end(), (e << 32) | (e >> 32))) return 0;

    // Each connected piece must enclose a volume of the same sign: an inside-out piece, or a
    // hollow's inner wall, would show its far side.
    std::vector<uint32_t> root(n);
    for (uint32_t i = 0; i < n; ++i) root[i] = i;
    // Union-find: each step points a node at its grandparent, which keeps later walks short.
    const auto find = [&](uint32_t i) {
        while (root[i] != i) i = root[i] = root[root[i]];
        return i;
    };
    for (const auto& t : triangles) {
        root[find(t[1])] = find(t[0]);
        root[find(t[2])] = find(t[0]);
    }
    // Six times each piece's volume; a piece too flat to enclose one (a sheet drawn from both
    // sides as two faces back to back) is not a solid.
    std::vector<double> volume(n, 0.0);
    std::vector<bool> used(n, false);
    std::vector<engine::Vec3> at(n);
    engine::Vec3 lo = mesh.positions[0], hi = mesh.positions[0];
    for (uint32_t i = 0; i < n; ++i) {
        at[id[i]] = mesh.positions[i];
        lo = glm::min(lo, mesh.positions[i]);
        hi = glm::max(hi, mesh.positions[i]);
    }
    for (const auto& t : triangles) {
        const glm::dvec3 a(at[t[0]]), b(at[t[1]]), c(at[t[2]]);
        const uint32_t piece = find(t[0]);
        // Sums signed tetrahedra from the origin to each triangle. For a closed piece the choice
        // of origin cancels out. Corners (1,0,0), (0,1,0), (0,0,1) add 1, six times the volume
        // 1/6.
        volume[piece] += glm::dot(a, glm::cross(b, c));
        used[piece] = true;
    }
    const double side = glm::length(glm::dvec3(hi - lo));
    // The threshold grows with the cube of the bounding diagonal, so a mesh's scale does not
    // change the verdict: a diagonal of 2 gives 8e-6.
    const double flat = 1e-6 * side * side * side;
    int sign = 0;
    for (uint32_t i = 0; i < n; ++i) {
        // Only the root id of a piece carries its volume; merged ids and vertices no triangle uses
        // are skipped.
        if (!used[i]) continue;
        // Written as a negation so that a NaN also ends in 0.
        if (!(std::abs(volume[i]) > flat)) return 0;
        const int s = volume[i] > 0 ? 1 : -1;
        if (sign != 0 && s != sign) return 0;
        sign = s;
    }
    return sign;
}

}  // namespace

GLuint GpuCache::Picture(const engine::ui::PicturePtr& picture) {
    // The sizes are widened before multiplying, so a large picture cannot overflow int and pass
    // the check.
    if (!picture || picture->width <= 0 || picture->height <= 0 ||
        picture->rgba.size() < static_cast<size_t>(picture->width) * static_cast<size_t>(picture->height) * 4)
        return 0;
    if (auto* e = Lookup(pictures, picture.get())) return e->value.texture.Get();
    std::vector<std::uint8_t> premultiplied(picture->rgba.begin(),
                                            picture->rgba.begin() + static_cast<ptrdiff_t>(picture->width) * picture->height * 4);
    for (size_t i = 0; i < premultiplied.size(); i += 4) {
        const unsigned a = premultiplied[i + 3];
        // Adding 127 rounds to nearest: colour 100 at alpha 130 gives 13127 / 255 = 51, where
        // plain division would give 50.
        for (size_t c = 0; c < 3; ++c) premultiplied[i + c] = static_cast<std::uint8_t>((premultiplied[i + c] * a + 127) / 255);
    }
    auto& entry = pictures[picture.get()];
    entry.source = picture;
    entry.value.texture = Upload(picture->width, picture->height, premultiplied.data(), GL_RGBA8, GL_CLAMP_TO_EDGE);
    entry.value.translucent = AnyTranslucent(picture->rgba);
    return entry.value.texture.Get();
}

GpuCache::MaterialTexture GpuCache::Material(const std::shared_ptr<const engine::Texture>& texture) {
    if (!texture || texture->width <= 0 || texture->height <= 0 ||
        texture->rgba.size() < static_cast<size_t>(texture->width) * static_cast<size_t>(texture->height) * 4)
        return {};
    if (auto* e = Lookup(materials, texture.get())) return {e->value.texture.Get(), e->value.translucent};
    auto& entry = materials[texture.get()];
    entry.source = texture;
    // Alpha stays unmultiplied here, unlike in Picture, because ScenePass blends with
    // GL_SRC_ALPHA. The sRGB format makes sampling return the linear colours its shader expects.
    entry.value.texture = Upload(texture->width, texture->height, texture->rgba.data(), GL_SRGB8_ALPHA8, GL_REPEAT);
    entry.value.translucent = AnyTranslucent(texture->rgba);
    return {entry.value.texture.Get(), entry.value.translucent};
}

// The returned pointer stays valid while other meshes are added, since unordered_map does not move
// its elements. ScenePass queues such pointers before drawing, so a container that relocates
// entries would break it.
const GpuCache::GpuMesh* GpuCache::Mesh(const std::shared_ptr<const engine::Mesh>& mesh) {
    if (!mesh || mesh->positions.empty() || mesh->indices.empty()) return nullptr;
    if (auto* e = Lookup(meshes, mesh.get())) return &e->value;

    const size_t n = mesh->positions.size();
    std::vector<float> interleaved;
    interleaved.reserve(n * 8);
    for (size_t i = 0; i < n; ++i) {
        const engine::Vec3 p = mesh->positions[i];
        // Missing normals point up and missing uvs are zero, so every vertex has the same eight
        // floats.
        const engine::Vec3 normal = i < mesh->normals.size() ? mesh->normals[i] : engine::Vec3(0.0f, 1.0f, 0.0f);
        const engine::Vec2 uv = i < mesh->uvs.size() ? mesh->uvs[i] : engine::Vec2(0.0f);
        interleaved.insert(interleaved.end(), {p.x, p.y, p.z, normal.x, normal.y, normal.z, uv.x, uv.y});
    }
    // Indices that point past the vertices would read outside the buffer: such a mesh is not drawn.
    for (uint32_t index : mesh->indices)
        if (index >= n) return nullptr;

    // Inserted only after the index check, so a refused mesh leaves no entry behind.
    auto& entry = meshes[mesh.get()];
    entry.source = mesh;
    GpuMesh& g = entry.value;
    g.vao = gl::NewVertexArray();
    g.vertices = gl::NewBuffer();
    g.indices = gl::NewBuffer();
    g.indexCount = static_cast<GLsizei>(mesh->indices.size());
    g.closedWinding = ClosedWinding(*mesh);
    g.lo = g.hi = mesh->positions[0];
    for (const engine::Vec3& p : mesh->positions) {
        g.lo = glm::min(g.lo, p);
        g.hi = glm::max(g.hi, p);
    }
    glBindVertexArray(g.vao.Get());
    glBindBuffer(GL_ARRAY_BUFFER, g.vertices.Get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(), GL_STATIC_DRAW);
    // The vertex array records this binding, so it must be bound first and released before another
    // index buffer is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices.Get());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint32_t)), mesh->indices.data(),
                 GL_STATIC_DRAW);
    gl::PointMeshAttributes();
    glBindVertexArray(0);
    return &g;
}

// A miss leaves the new framebuffer bound and the viewport changed, while a hit touches neither;
// callers must set both themselves, as ScenePass::Draw does.
const GpuCache::GpuTarget* GpuCache::Target(const engine::render::RenderTexturePtr& target) {
    if (!target || target->width <= 0 || target->height <= 0 || target->width > 16384 || target->height > 16384) return nullptr;
    if (auto* e = Lookup(targets, target.get())) return &e->value;
    GpuTarget t;
    t.width = target->width;
    t.height = target->height;
    t.color = gl::NewTexture();
    glBindTexture(GL_TEXTURE_2D, t.color.Get());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl::SetSampling(GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE);
    t.depth = gl::NewRenderbuffer();
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth.Get());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, t.width, t.height);
    t.framebuffer = gl::NewFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer.Get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color.Get(), 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth.Get());
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return nullptr;
    glViewport(0, 0, t.width, t.height);
    glClearColor(0, 0, 0, 0);
    // Clearing obeys the scissor test and the write masks, so the scissor must be off and depth
    // writes on here.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Stored only once the framebuffer is complete, so a failed target is never returned as a hit.
    auto& entry = targets[target.get()];
    entry.source = target;
    entry.value = std::move(t);
    return &entry.value;
}

// Neither creates nor erases an entry, so asking for a target nobody has drawn into gives 0 and
// allocates nothing.
GLuint GpuCache::TargetTexture(const engine::render::RenderTexturePtr& target) const {
    if (!target) return 0;
    auto it = targets.find(target.get());
    if (it == targets.end() || it->second.source.expired()) return 0;
    return it->second.value.color.Get();
}

// Pointers from Mesh or Target to a dropped entry dangle afterwards, so do not call this between
// queuing items and drawing them.
void GpuCache::Sweep() {
    SweepMap(pictures);
    SweepMap(materials);
    SweepMap(meshes);
    SweepMap(targets);
}

// Drops live sources too: the next request uploads them again, and a render target starts over
// from transparent black.
void GpuCache::Clear() {
    pictures.clear();
    materials.clear();
    meshes.clear();
    targets.clear();
}

}  // namespace desktop::render
