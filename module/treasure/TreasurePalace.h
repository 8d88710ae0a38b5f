#pragma once
// The palace of a treasure hunt as it stands in the scene: the template from the package, its
// placed table-top copy with the pose it was placed at, the life-size copy of the walk-in view,
// and what the deal found and showed in it: the hall anchors (`labels`), the coin-box and bomb-box
// slots (`treasure`, `bomb`) with the drawn bomb spots, the other parts (`children`, the gates
// among them) and the boxes opened this round (`chestCollected`).
//
// Its parts are found by name (see docs/treasure-hunt.md): "label", "Camera", "Gold" with
// "Area" n "_", "Bomb", "Lumo", "Pass"; a box opens through its "ChestOpenEffect" or
// "PurpleBuffV2", "GoldExchange+"/"GoldExchange-" with the value, and "NewBlueprint" children.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "module/placement/FloorParts.h"
#include "module/treasure/TreasureRound.h"

namespace engine {
class Engine;
class Object;
class Collider;
class Random;
}  // namespace engine

namespace orvex {

class TreasureRound;

class TreasurePalace {
public:
    // The placed palace is a tenth of the life-size copy.
    static constexpr float TABLE_TOP_SCALE = 0.1f;
    static constexpr int AREA_COUNT = 12;

    // The palace template (a tenth of life size), its placed copy with the pose it was placed at,
    // and the inactive life-size copy.
    engine::Handle<engine::Object> arObjectToSpawn;
    engine::Handle<engine::Object> spawnedObject;
    PlacedPose placedPose;
    engine::Handle<engine::Object> cameraCar;
    // The palace's parts that are neither labels nor cameras.
    std::vector<engine::Handle<engine::Object>> children;
    std::vector<engine::Handle<engine::Object>> labels;
    std::vector<engine::Handle<engine::Object>> treasure;
    std::vector<engine::Handle<engine::Object>> bomb;
    std::vector<int> treasures;
    std::vector<int> bombs;
    // The open effects of the boxes opened this round: a box's identity.
    std::vector<engine::Handle<engine::Object>> chestCollected;

    // A package's roots: each in turn gives the life-size copy and becomes the template, a tenth of
    // its size (with several roots the last one wins).
    void TakeTemplates(engine::Engine& engine, const std::vector<engine::Object*>& templates);
    // The coin and bomb slots a deal can fill (the last bomb slot is never dealt).
    static PalaceCapacity CapacityOf(const engine::Object& palace);
    // Scans the placed palace's direct children (all hidden, anchors and slots kept, the mascot and
    // the gates shown) and shows boxTotal coin boxes over the twelve areas and up to bombNum bomb
    // boxes where no coin box is shown.
    void GetChildren(engine::Engine& engine, int boxTotal, int bombNum);
    // Opens a coin or bomb box once: its opening and effects play as routines of runner, and the
    // round scores it.
    void OpenBox(engine::Object& hit, bool isBomb, TreasureRound& round, engine::Component& runner);
    // Moves the palace to another gate than `gate`, drawn at random.
    void GoThroughGate(const engine::Object& gate, engine::Random& random);
    // Destroys the template and the copies, and forgets every part and opened box.
    void Clear(engine::Engine& engine);
};

// A trigger that opens the coin boxes running into it, for show: it writes "碰撞" and the box's
// name into its hint text and plays the box's opening, without any score.
class BoxTriggerController : public engine::Component {
public:
    engine::Handle<engine::Object> hintText;

    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace orvex
