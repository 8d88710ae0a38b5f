/*
 * Turns the planes of a simulated AR session into meshes to draw. The constructor paints the
 * pictures pixel by pixel, and the materials then share them. Each call to Pieces walks the
 * session's planes: the floor plane brings a whole room, built by FloorFor, and each other plane
 * brings one slab. Meshes are built in their plane's own space and paired with a matrix made from
 * its pose, so a plane that only moves needs no new mesh. They are kept between calls and rebuilt
 * only when the floor's size or a slab's outline changes.
 */
#include "desktop/render/SimulatedRoom.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <glm/gtc/matrix_transform.hpp>

namespace desktop::render {

using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

namespace {

// ---- Pictures of the room, drawn once --------------------------------------------------------

// A repeatable pseudo-random value in [0, 1) for integer coordinates.
float Hash(int x, int y, int seed) {
    // Unsigned arithmetic makes these products wrap around in a defined way, which signed overflow
    // would not.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // 24 bits fit a float exactly, so the largest result, 0xFFFFFF / 0x1000000, stays below 1.
    // Callers that scale and truncate rely on this: a value times 256 gives at most 255.
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0x1000000u);
}

// An RGBA picture in the making, rows from the top down. Set takes sRGB values from 0 to 255 and
// does no bounds check on x and y.
struct Canvas {
    int width, height;
    engine::PageBytes rgba;
    // Filling with 255 makes every pixel opaque, as Set writes only the three colour bytes.
    Canvas(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 255) {}
    void Set(int x, int y, Vec3 srgb) {
        uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(std::clamp(srgb[c], 0.0f, 255.0f));
    }
    std::shared_ptr<const engine::Texture> Done(std::string name) {
        auto t = std::make_shared<engine::Texture>();
        t->name = std::move(name);
        t->width = width;
        t->height = height;
        // Moves the pixels out, so Done must be the last call on a canvas.
        t->rgba = std::move(rgba);
        return t;
    }
};

// Oak boards 0.2 m wide and 1 m long with staggered joints; the picture covers 2 m x 2 m and tiles.
std::shared_ptr<const engine::Texture> MakePlanks() {
    constexpr int N = 512, COLUMNS = 10, BOARD = 256;
    Canvas c(N, N);
    const Vec3 oak(182, 134, 90);
    for (int y = 0; y < N; ++y) {
        for (int x = 0; x < N; ++x) {
            const int column = x * COLUMNS / N;
            const int columnStart = column * N / COLUMNS;
            const int columnEnd = (column + 1) * N / COLUMNS;
            // Each column is shifted by its own 0 to 255 pixels, so the joints of neighbouring
            // boards don't line up.
            const int offset = static_cast<int>(Hash(column, 0, 7) * BOARD);
            // Wrapping at N lets a board cut off at the bottom edge go on at the top, which keeps
            // the picture tileable.
            const int along = (y + offset) % N;
            const int board = along / BOARD;
            const int inBoard = along % BOARD;
            const float tint = 0.84f + 0.3f * Hash(column, board, 11);
            const float phase = Hash(column, board, 13) * 6.28f;
            // Over 512 rows the inner wave advances 512 * 0.049 = 25.09, almost four full turns
            // (25.13), so the grain nearly meets itself where the picture repeats.
            const float grain = 0.5f + 0.5f * std::sin(static_cast<float>(x - columnStart) * 0.55f +
                                                       std::sin(static_cast<float>(y) * 0.049f + phase) * 2.5f + phase);
            float shade = tint * (0.93f + 0.07f * grain) * (0.97f + 0.06f * Hash(x, y, 17));
            // Dark gaps between boards. 512 / 10 isn't whole, so the seam takes pixels from both
            // sides: between columns 0 and 1 it covers x = 50 and 51 (columnEnd is 51) and x = 52
            // (columnStart is 51).
            if (x - columnStart < 2 || columnEnd - x <= 1 || inBoard < 2) shade *= 0.45f;
            c.Set(x, y, oak * shade);
        }
    }
    return c.Done("room_floor");
}

// Painted plaster; 2 m x 2 m, tiles.
std::shared_ptr<const engine::Texture> MakePlaster() {
    constexpr int N = 256;
    Canvas c(N, N);
    const Vec3 paint(228, 223, 212);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) c.Set(x, y, paint * (0.975f + 0.05f * Hash(x, y, 23)));
    return c.Done("room_wall");
}

// Colours the rug by distance from its nearest edge: a cream border, a thin gold line, then a navy
// field with gold diamonds. Noise sampled in blocks of 2 x 2 pixels gives it a coarse weave.
std::shared_ptr<const engine::Texture> MakeRug() {
    constexpr int W = 512, H = 352;
    Canvas c(W, H);
    const Vec3 navy(40, 56, 98), cream(226, 208, 172), gold(204, 156, 70);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const int edge = std::min({x, y, W - 1 - x, H - 1 - y});
            Vec3 colour = navy;
            if (edge < 24) {
                colour = cream;
            } else if (edge < 30) {
                colour = gold;
            } else {
                // Thin gold diamonds around the middle.
                const float u = std::abs(static_cast<float>(x) / W - 0.5f) * 2.0f;
                const float v = std::abs(static_cast<float>(y) / H - 0.5f) * 2.0f;
                // Points with equal u * 0.7 + v form a diamond, and a line is drawn just past each
                // whole number of the scaled sum. On the middle row (v = 0) the first ring is at u
                // = 1 / 3.5, about 73 pixels from the centre.
                if (std::fmod((u * 0.7f + v) * 5.0f, 1.0f) < 0.05f) colour = gold;
            }
            c.Set(x, y, colour * (0.95f + 0.08f * Hash(x / 2, y / 2, 29)));
        }
    }
    return c.Done("room_rug");
}

// A window with a white frame, sky and a row of roofs far away.
std::shared_ptr<const engine::Texture> MakeWindow() {
    constexpr int W = 240, H = 200;
    Canvas c(W, H);
    const Vec3 frame(245, 245, 240), skyTop(110, 162, 222), skyLow(200, 224, 244), roofs(150, 156, 166);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const float t = static_cast<float>(y) / H;
            Vec3 colour = skyTop * (1.0f - t) + skyLow * t;
            // Dividing x by 22 gives all pixels of a 22 pixel wide strip the same hash, so each
            // strip is one flat roof, starting between rows 147 and 170.
            const int skyline = H - 30 - static_cast<int>(24 * Hash(x / 22, 0, 31));
            if (y > skyline) colour = roofs * (0.9f + 0.1f * Hash(x / 22, 1, 37));
            const bool border = x < 10 || y < 10 || x >= W - 10 || y >= H - 10;
            const bool cross = std::abs(x - W / 2) < 4 || std::abs(y - H / 2) < 4;
            // Drawn last, so that the frame and its bars cover both sky and roofs.
            if (border || cross) colour = frame;
            c.Set(x, y, colour);
        }
    }
    return c.Done("room_window");
}

// Paints a wooden door with two outlined panels, one above the other, and a round brass knob of
// radius 6 near the right edge.
std::shared_ptr<const engine::Texture> MakeDoor() {
    constexpr int W = 120, H = 280;
    Canvas c(W, H);
    const Vec3 wood(128, 84, 54), brass(210, 170, 80);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            // Blocks 2 pixels wide and 9 high stretch the noise into upright streaks of grain.
            float shade = 0.95f + 0.08f * Hash(x / 2, y / 9, 41);
            // Two raised panels, each with a dark outline.
            for (int panel = 0; panel < 2; ++panel) {
                const int top = panel == 0 ? 24 : 150, bottom = panel == 0 ? 130 : 256;
                const bool inside = x >= 20 && x < W - 20 && y >= top && y < bottom;
                const bool rim = inside && (x < 24 || x >= W - 24 || y < top + 4 || y >= bottom - 4);
                if (rim) shade *= 0.7f;
            }
            Vec3 colour = wood * shade;
            const float dx = static_cast<float>(x - (W - 16)), dy = static_cast<float>(y - 146);
            if (dx * dx + dy * dy < 36.0f) colour = brass;
            c.Set(x, y, colour);
        }
    }
    return c.Done("room_door");
}

// ---- Geometry ---------------------------------------------------------------------------------

// A colour given as sRGB bytes, as the linear value a material holds.
Vec4 Linear(float r, float g, float b) {
    // The standard sRGB decoding curve: linear near black, a power above. For example 238 becomes
    // 0.933 and then about 0.855.
    auto f = [](float v) {
        v /= 255.0f;
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return {f(r), f(g), f(b), 1.0f};
}

// A rectangle from `corner` along `u` and `v`, facing `normal`; the picture's top-left corner at
// corner + v, repeated `repeat` times along each edge.
std::shared_ptr<const engine::Mesh> Rectangle(const Vec3& corner, const Vec3& u, const Vec3& v, const Vec3& normal,
                                              engine::Material material, Vec2 repeat = {1.0f, 1.0f}) {
    engine::Mesh m;
    // Must come before the material is moved into the part below.
    m.name = material.name;
    // Seen from the side the normal points to, `u` has to run left to right and `v` bottom to top;
    // otherwise the picture comes out mirrored or upside down.
    const Vec3 corners[4] = {corner, corner + u, corner + u + v, corner + v};
    const Vec2 uvs[4] = {{0.0f, repeat.y}, {repeat.x, repeat.y}, {repeat.x, 0.0f}, {0.0f, 0.0f}};
    for (int i = 0; i < 4; ++i) {
        m.positions.push_back(corners[i]);
        m.normals.push_back(normal);
        m.uvs.push_back(uvs[i]);
    }
    m.indices = {0, 1, 2, 0, 2, 3};
    m.parts.push_back(engine::MeshPart{0, 6, std::move(material)});
    engine::FinishMesh(m);
    return std::make_shared<const engine::Mesh>(std::move(m));
}

// The plane's outline in its own space. With fewer than three points there is no polygon, so a
// rectangle of the plane's size around its centre is used: a size of 2 x 1 gives corners at (±1,
// ±0.5).
std::vector<Vec2> OutlineOf(const engine::ARPlaneDesc& desc) {
    if (desc.polygon.size() >= 3) return desc.polygon;
    const Vec2 h = desc.size * 0.5f;
    return {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
}

engine::Mat4 PoseMatrix(const Vec3& center, const engine::Quat& rotation) {
    // The rotation applies first, about the plane's own centre, and then the move to its place.
    return glm::translate(engine::Mat4(1.0f), center) * glm::mat4_cast(rotation);
}

}  // namespace

SimulatedRoom::SimulatedRoom() : planks(MakePlanks()), plaster(MakePlaster()), rug(MakeRug()), window(MakeWindow()), door(MakeDoor()) {}

const SimulatedRoom::FloorSet& SimulatedRoom::FloorFor(Vec2 size) {
    // The emptiness check makes the first call build even if the size already matches. The
    // returned reference is to the kept set, so a later call with another size changes what it
    // shows.
    if (!floor.meshes.empty() && floor.size == size) return floor;
    floor.size = size;
    floor.meshes.clear();
    const float hx = size.x * 0.5f, hz = size.y * 0.5f, h = WALL_HEIGHT;
    const Vec3 up(0, 1, 0);
    auto add = [&](std::shared_ptr<const engine::Mesh> mesh) { floor.meshes.push_back(std::move(mesh)); };

    // The floor, one picture per 2 m.
    add(Rectangle({-hx, 0, -hz}, {size.x, 0, 0}, {0, 0, size.y}, up,
                  {.name = "room_floor", .baseColor = Vec4(1.0f), .baseColorTexture = planks}, size * 0.5f));
    // Walls, seen from inside, with skirting boards along their feet.
    const engine::Material wall{.name = "room_wall", .baseColor = Vec4(1.0f), .baseColorTexture = plaster};
    const engine::Material skirting{.name = "room_skirting", .baseColor = Linear(92, 64, 44)};
    struct Side {
        Vec3 corner, along, normal;
        float length;
    };
    // Each side starts at its lower left corner as seen from inside the room and runs to the
    // right, as Rectangle needs.
    const Side sides[4] = {
        {{-hx, 0, hz}, {size.x, 0, 0}, {0, 0, -1}, size.x},  // ahead of the default view
        {{hx, 0, -hz}, {-size.x, 0, 0}, {0, 0, 1}, size.x},  // behind
        {{-hx, 0, -hz}, {0, 0, size.y}, {1, 0, 0}, size.y},  // left
        {{hx, 0, hz}, {0, 0, -size.y}, {-1, 0, 0}, size.y},  // right
    };
    for (const Side& s : sides) {
        // Plaster covers 2 m per picture, so a 5 m wall repeats it 2.5 times along its length.
        add(Rectangle(s.corner, s.along, {0, h, 0}, s.normal, wall, {s.length * 0.5f, h * 0.5f}));
        // Standing 1 cm in front of the wall keeps the two surfaces from flickering through each
        // other in the depth test.
        add(Rectangle(s.corner + s.normal * 0.01f, s.along, {0, 0.1f, 0}, s.normal, skirting));
    }
    add(Rectangle({-hx, h, hz}, {size.x, 0, 0}, {0, 0, -size.y}, -up, {.name = "room_ceiling", .baseColor = Linear(238, 238, 232)}));
    // A rug where the phone first looks, a window ahead, a door on the left.
    const Vec2 rugSize(std::min(2.2f, size.x * 0.8f), std::min(1.5f, size.y * 0.8f));
    // Keeps the whole rug inside the room: in one 4 m deep, a 1.5 m rug can be centred no further
    // than 2 - 0.75 = 1.25. The rug is at most 0.8 of the depth, so the lower bound can't pass the
    // upper one.
    const float rugZ = std::clamp(1.6f, -hz + rugSize.y * 0.5f, hz - rugSize.y * 0.5f);
    add(Rectangle({-rugSize.x * 0.5f, 0.004f, rugZ - rugSize.y * 0.5f}, {rugSize.x, 0, 0}, {0, 0, rugSize.y}, up,
                  {.name = "room_rug", .baseColor = Vec4(1.0f), .baseColorTexture = rug}));
    // The window is 1.4 m wide, so this leaves at least 10 cm between it and the right wall.
    const float windowX = std::min(0.9f, hx - 0.8f);
    add(Rectangle({windowX - 0.7f, 0.9f, hz - 0.01f}, {1.4f, 0, 0}, {0, 1.2f, 0}, {0, 0, -1},
                  {.name = "room_window", .baseColor = Vec4(1.0f), .baseColorTexture = window}));
    const float doorZ = std::clamp(1.0f, -hz + 0.5f, hz - 0.5f);
    add(Rectangle({-hx + 0.01f, 0.0f, doorZ - 0.45f}, {0, 0, 0.9f}, {0, 2.1f, 0}, {1, 0, 0},
                  {.name = "room_door", .baseColor = Vec4(1.0f), .baseColorTexture = door}));
    return floor;
}

std::vector<SimulatedRoom::Piece> SimulatedRoom::Pieces(const engine::ARSimulation& session) {
    std::vector<Piece> pieces;
    const std::vector<engine::TrackableId> ids = session.PlaneIds();
    // Drops the slabs of planes the session no longer has, so the map doesn't grow as planes come
    // and go. erase returns the next entry, hence no step in that branch.
    for (auto it = slabs.begin(); it != slabs.end();) {
        if (std::find(ids.begin(), ids.end(), it->first) == ids.end())
            it = slabs.erase(it);
        else
            ++it;
    }
    for (engine::TrackableId id : ids) {
        const engine::ARPlaneDesc* desc = session.FindPlane(id);
        if (!desc) continue;
        const engine::Mat4 model = PoseMatrix(desc->center, desc->rotation);
        if (id == engine::ARSession::FLOOR_PLANE_ID) {
            // All parts of the room share the floor plane's pose and move with it. Only the
            // plane's size counts here; its polygon is not used.
            for (const auto& mesh : FloorFor(desc->size).meshes) pieces.push_back({mesh, model});
            continue;
        }
        std::vector<Vec2> outline = OutlineOf(*desc);
        Slab& slab = slabs[id];
        // A new entry has no mesh yet. A changed outline gets a new mesh rather than an edit of
        // the old one, so pieces handed out earlier keep theirs unchanged.
        if (!slab.mesh || slab.outline != outline) {
            slab.outline = outline;
            slab.mesh = std::make_shared<const engine::Mesh>(
                engine::MakePolygonMesh(outline, {.name = "room_slab", .baseColor = Linear(214, 190, 156)}));
        }
        pieces.push_back({slab.mesh, model});
    }
    return pieces;
}

}  // namespace desktop::render
