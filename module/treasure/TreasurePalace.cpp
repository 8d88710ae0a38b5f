#include "module/treasure/TreasurePalace.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/anim/Animation.h"
#include "engine/assets/Assets.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Ui.h"
#include "module/placement/PlacementHelpers.h"
#include "module/treasure/TreasureRound.h"
#include "module/treasure/TreasureRules.h"

namespace orvex {

using engine::Handle;
using engine::Object;
using engine::Vec3;

using placement::Contains;

namespace {

Object* ChildContaining(const Object& parent, const std::string& part) {
    for (const auto& child : parent.Children())
        if (Contains(child->Name(), part)) return child.get();
    return nullptr;
}

// The open animation of a box: the first animation component under the second child of its
// "NewBlueprint" part.
engine::Animation* OpenAnimationOf(const Object& box) {
    for (const auto& child : box.Children()) {
        if (!Contains(child->Name(), "NewBlueprint") || child->Children().size() < 2) continue;
        return child->Children()[1]->GetComponentInChildren<engine::Animation>(true);
    }
    return nullptr;
}

// A box opening: the effect comes after a second, stays a second, and half a second later the
// box goes.
engine::Routine EffectSequence(Handle<Object> effect, Handle<Object> box) {
    co_await engine::Seconds(1.0);
    if (Object* shown = effect.Get()) shown->SetActive(true);
    co_await engine::Seconds(1.0);
    if (Object* shown = effect.Get()) shown->SetActive(false);
    co_await engine::Seconds(0.5);
    if (Object* opened = box.Get()) opened->SetActive(false);
}

// The coins won or lost rise over the box for a second and a half.
engine::Routine NumberSequence(Handle<Object> number) {
    co_await engine::Seconds(0.5);
    if (Object* shown = number.Get()) shown->SetActive(true);
    co_await engine::Seconds(1.5);
    if (Object* shown = number.Get()) shown->SetActive(false);
}

}  // namespace

void TreasurePalace::TakeTemplates(engine::Engine& engine, const std::vector<Object*>& templates) {
    for (Object* tmp : templates) {
        if (Object* earlier = cameraCar.Get()) engine.Destroy(earlier);
        Object* lifeSize = engine::Instantiate(*tmp);
        lifeSize->SetActive(false);
        cameraCar = lifeSize->GetHandle();
        tmp->SetLocalScale(tmp->LocalScale() * TABLE_TOP_SCALE);
        arObjectToSpawn = tmp->GetHandle();
    }
}

PalaceCapacity TreasurePalace::CapacityOf(const Object& palace) {
    int coinSlots = 0, bombSlots = 0;
    for (const auto& child : palace.Children()) {
        if (Contains(child->Name(), "Gold")) ++coinSlots;
        if (Contains(child->Name(), "Bomb")) ++bombSlots;
    }
    // The last bomb slot is never dealt.
    return {.coinSlots = coinSlots, .bombSlots = std::max(0, bombSlots - 1)};
}

void TreasurePalace::GetChildren(engine::Engine& eng, int boxTotal, int bombNum) {
    // A new deal: nothing of the last one is kept.
    chestCollected.clear();
    children.clear();
    treasure.clear();
    bomb.clear();
    labels.clear();
    Object* palace = spawnedObject.Get();
    if (!palace) return;
    for (const auto& child : palace->Children()) {
        Object* part = child.get();
        const std::string& name = part->Name();
        part->SetActive(false);
        if (Contains(name, "label"))
            labels.push_back(part->GetHandle());
        else if (!Contains(name, "Camera"))
            children.push_back(part->GetHandle());
        if (Contains(name, "Gold")) treasure.push_back(part->GetHandle());
        if (Contains(name, "Bomb")) bomb.push_back(part->GetHandle());
        if (Contains(name, "Lumo") || Contains(name, "Pass")) part->SetActive(true);
    }

    // Coin boxes: boxTotal spread over the twelve areas, the first areas taking one more each.
    const int perArea = boxTotal / AREA_COUNT;
    const int extra = boxTotal % AREA_COUNT;
    std::vector<std::vector<Object*>> areas(AREA_COUNT);
    for (const Handle<Object>& slot : treasure)
        for (int n = 1; n <= AREA_COUNT; ++n)
            if (Contains(slot->Name(), "Area" + std::to_string(n) + "_")) areas[static_cast<size_t>(n - 1)].push_back(slot.Get());
    treasures.clear();
    for (int n = 1; n <= AREA_COUNT; ++n) {
        const std::vector<Object*>& slots = areas[static_cast<size_t>(n - 1)];
        const int size = static_cast<int>(slots.size());
        const int wanted = perArea + (n <= extra ? 1 : 0);
        if (wanted > size)
            eng.GetLog().Warning("TSARPlacement: area " + std::to_string(n) + " has " + std::to_string(size) + " coin-box slots for " +
                                 std::to_string(wanted) + " boxes; it shows what it has");
        std::vector<int> drawn = DrawDistinct(eng.GetRandom(), size, perArea);
        if (n <= extra && static_cast<int>(drawn.size()) < size) {
            // One more slot that is not taken yet.
            std::vector<int> more = DrawDistinct(eng.GetRandom(), size, size);
            for (int candidate : more)
                if (std::find(drawn.begin(), drawn.end(), candidate) == drawn.end()) {
                    drawn.push_back(candidate);
                    break;
                }
        }
        for (int index : drawn) slots[static_cast<size_t>(index)]->SetActive(true);
    }

    // Bomb boxes, never the last bomb slot and never over a coin box that is shown.
    // (The deal dealt no more bombs than these slots.)
    const int bombSlots = static_cast<int>(bomb.size()) - 1;
    bombs = DrawDistinct(eng.GetRandom(), bombSlots, bombNum);
    for (int k : bombs) {
        const size_t slot = static_cast<size_t>(k);
        const bool coinShown = slot < treasure.size() && treasure[slot] && treasure[slot]->ActiveSelf();
        if (!coinShown && bomb[slot]) bomb[slot]->SetActive(true);
    }
}

void TreasurePalace::OpenBox(Object& hit, bool isBomb, TreasureRound& round, engine::Component& runner) {
    const int value = isBomb ? round.NextBombValue() : round.NextBoxValue();
    Object* effect = ChildContaining(hit, isBomb ? "PurpleBuffV2" : "ChestOpenEffect");
    Object* number = ChildContaining(hit, (isBomb ? "GoldExchange-" : "GoldExchange+") + std::to_string(value));
    engine::Animation* opening = OpenAnimationOf(hit);
    // The effect is the box's identity: a box without one cannot be told apart once opened.
    if (!effect) return;
    const auto known = std::find_if(chestCollected.begin(), chestCollected.end(),
                                    [effect](const Handle<Object>& opened) { return opened.Get() == effect; });
    if (known != chestCollected.end()) return;
    chestCollected.push_back(effect->GetHandle());
    if (auto* first = hit.GetComponentInChildren<engine::Animation>(true)) first->Stop();
    if (opening) opening->Play("OpenAnimation");
    if (!effect->ActiveSelf()) runner.StartRoutine(EffectSequence(effect->GetHandle(), hit.GetHandle()));
    if (number && !number->ActiveSelf()) runner.StartRoutine(NumberSequence(number->GetHandle()));
    if (isBomb)
        round.BombBoxOpened();
    else
        round.CoinBoxOpened();
}

void TreasurePalace::GoThroughGate(const Object& gate, engine::Random& random) {
    Object* palace = spawnedObject.Get();
    if (!palace) return;
    std::string target;
    do {
        target = "Pass-throughGate_" + std::to_string(random.Range(1, 8));
    } while (target == gate.Name());
    Object* found = nullptr;
    for (const Handle<Object>& child : children)
        if (child && child->Name() == target) found = child.Get();
    const Vec3 at = found ? found->Position() : Vec3(0.0f);
    palace->SetPosition({at.x, at.y, 0.0f});
}

void TreasurePalace::Clear(engine::Engine& engine) {
    // Handles are cleared at once: the destroyed objects stay in the tree until the frame ends.
    for (Handle<Object>* discarded : {&spawnedObject, &arObjectToSpawn, &cameraCar}) {
        if (Object* obj = discarded->Get()) engine.Destroy(obj);
        discarded->Reset();
    }
    chestCollected.clear();
    children.clear();
    labels.clear();
    treasure.clear();
    bomb.clear();
}

// ---- The show trigger -----------------------------------------------------------------------------------------

void BoxTriggerController::OnTriggerEnter(engine::Collider& other) {
    Object& box = other.GetObject();
    if (!Contains(box.Name(), "Coin")) return;
    if (Object* hint = hintText.Get())
        if (auto* text = hint->GetComponent<engine::ui::Text>()) text->text = "碰撞" + box.Name();
    if (engine::Animation* opening = OpenAnimationOf(box)) opening->Play("OpenAnimation");
    if (Object* effect = ChildContaining(box, "ChestOpenEffect"))
        StartRoutine(EffectSequence(effect->GetHandle(), box.GetHandle()));
    else
        StartRoutine(EffectSequence({}, box.GetHandle()));
}

}  // namespace orvex
