#pragma once
// The camera image of AR scenes without a runtime: the simulated room (engine::ARSimulation), as the phone's
// camera would film it. The session's floor plane is a wooden floor inside four walls, with a navy
// rug where the phone first looks (red and gold content stands out on it), a door and a window (so
// the viewer can tell where the phone looks); every further plane of the room is a light wooden
// slab (a table top, a shelf). Pieces are built in each plane's own space and rebuilt only when a
// plane's size or outline changes.

#include <map>
#include <memory>
#include <vector>

#include "engine/ar/ARSimulation.h"
#include "engine/assets/Assets.h"

namespace desktop::render {

class SimulatedRoom {
public:
    SimulatedRoom();

    struct Piece {
        std::shared_ptr<const engine::Mesh> mesh;
        engine::Mat4 model{1.0f};
    };
    // What the camera sees of the room as the simulation has it now (found or not).
    std::vector<Piece> Pieces(const engine::ARSimulation& simulation);

    static constexpr float WALL_HEIGHT = 2.8f;

private:
    struct FloorSet {
        engine::Vec2 size{0.0f};
        std::vector<std::shared_ptr<const engine::Mesh>> meshes;
    };
    struct Slab {
        std::vector<engine::Vec2> outline;
        std::shared_ptr<const engine::Mesh> mesh;
    };
    const FloorSet& FloorFor(engine::Vec2 size);

    std::shared_ptr<const engine::Texture> planks, plaster, rug, window, door;
    FloorSet floor;
    std::map<engine::TrackableId, Slab> slabs;
};

}  // namespace desktop::render
