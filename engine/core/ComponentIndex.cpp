#include "engine/core/ComponentIndex.h"

#include <atomic>
#include <typeinfo>

namespace engine {

uint32_t ComponentIndex::NewQueryId() {
    static std::atomic<uint32_t> next{0};
    return next++;
}

ComponentIndex::Query& ComponentIndex::NewQuery(uint32_t id, bool (*matches)(const Component&)) const {
    if (queries.size() <= id) queries.resize(id + 1);
    if (!queries[id]) {
        queries[id] = std::make_unique<Query>();
        queries[id]->matches = matches;
    }
    return *queries[id];
}

void ComponentIndex::Add(Component& c) {
    if (c.indexGroup != NONE) return;
    const std::type_index type(typeid(c));
    auto [it, added] = groupOf.try_emplace(type, static_cast<uint32_t>(groups.size()));
    if (added) groups.push_back(Group{.type = type});
    Group& group = groups[it->second];
    c.indexGroup = it->second;
    c.indexSlot = static_cast<uint32_t>(group.members.size());
    c.indexOrder = nextOrder++;
    group.members.push_back(&c);
    ++count;
}

void ComponentIndex::Remove(Component& c) {
    if (c.indexGroup == NONE) return;
    Group& group = groups[c.indexGroup];
    group.members[c.indexSlot] = nullptr;
    c.indexGroup = NONE;
    --count;
    // Removal leaves a hole, so the other members keep their slots; holes are squeezed out once
    // they are the larger part of the group, which keeps removal cheap on average.
    if (++group.holes > 16 && group.holes * 2 > group.members.size()) Compact(group);
}

void ComponentIndex::Compact(Group& group) {
    size_t kept = 0;
    for (Component* c : group.members) {
        if (!c) continue;
        c->indexSlot = static_cast<uint32_t>(kept);
        group.members[kept++] = c;
    }
    group.members.resize(kept);
    group.holes = 0;
}

void ComponentIndex::Refresh(Query& query) const {
    query.verdict.resize(groups.size(), UNKNOWN);
    for (size_t g = 0; g < groups.size(); ++g) {
        if (query.verdict[g] != UNKNOWN) continue;
        // A group's type never changes, so one member answers for all of them, now and later.
        for (const Component* c : groups[g].members) {
            if (!c) continue;
            query.verdict[g] = query.matches(*c) ? MATCHES : OTHER;
            break;
        }
    }
}

}  // namespace engine
