#pragma once
// The live components of an engine grouped by their concrete type. A component is registered
// when it is attached to an object and removed when it is destroyed, so finding the components
// of one type looks only at the groups whose type is (or derives from) that type: the cost grows
// with the number of matching components, not with the size of the scene.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class Component;

class ComponentIndex {
public:
    ComponentIndex() = default;
    ComponentIndex(const ComponentIndex&) = delete;
    ComponentIndex& operator=(const ComponentIndex&) = delete;

    void Add(Component& component);
    // Does nothing for a component that is not registered.
    void Remove(Component& component);
    size_t Count() const { return count; }

    // Appends to `out` every registered component of type T (or derived from it) for which
    // keep(component) holds, in the order they were added. `out` is not cleared, so a caller that
    // keeps its vector between frames allocates nothing once it has grown.
    template <class T, class Keep>
    void Collect(std::vector<T*>& out, Keep&& keep) const;
    // The earliest added component of type T for which keep(component) holds, or null.
    template <class T, class Keep>
    T* First(Keep&& keep) const;

    // Whether the component is a T (or derived from one): the answer of a run-time type check,
    // remembered per concrete type, so asking again costs a table look-up.
    template <class T>
    bool Is(const Component& c) const;

    // Members of a matching group convert without a run-time check when T is a component class.
    template <class T>
    static T* Cast(Component* c) {
        if constexpr (std::is_base_of_v<Component, T>)
            return static_cast<T*>(c);
        else
            return dynamic_cast<T*>(c);
    }

private:
    static constexpr uint32_t NONE = std::numeric_limits<uint32_t>::max();

    struct Group {
        std::type_index type;
        std::vector<Component*> members;  // null where a member was removed
        size_t holes = 0;
    };
    // What the index knows about the groups for one queried type.
    struct Query {
        bool (*matches)(const Component&);
        std::vector<uint8_t> verdict;  // per group: UNKNOWN until a member could be tested
    };
    enum : uint8_t { UNKNOWN = 0, MATCHES = 1, OTHER = 2 };

    // A process-wide number per queried type, so that queries are found by index.
    static uint32_t NewQueryId();
    template <class T>
    static uint32_t QueryId() {
        static const uint32_t id = NewQueryId();
        return id;
    }
    template <class T>
    Query& QueryEntry() const;  // made on first use
    Query& NewQuery(uint32_t id, bool (*matches)(const Component&)) const;
    template <class T>
    Query& QueryFor() const;  // and brought up to date with the groups
    // Brings the query's verdicts up to date with the groups.
    void Refresh(Query& query) const;
    void Compact(Group& group);
    static uint64_t OrderOf(const Component& c);  // defined below, where Component is complete
    template <class T>
    static const Component* Back(const T* t) {
        if constexpr (std::is_base_of_v<Component, T>)
            return t;
        else
            return dynamic_cast<const Component*>(t);
    }

    std::vector<Group> groups;
    std::unordered_map<std::type_index, uint32_t> groupOf;
    mutable std::vector<std::unique_ptr<Query>> queries;
    size_t count = 0;
    uint64_t nextOrder = 0;
};

}  // namespace engine

#include "engine/core/Component.h"

namespace engine {

inline uint64_t ComponentIndex::OrderOf(const Component& c) { return c.indexOrder; }

template <class T>
ComponentIndex::Query& ComponentIndex::QueryEntry() const {
    // Asked on every GetComponent: the look-up of a query made before stays a few instructions;
    // making one is out of line.
    const uint32_t id = QueryId<T>();
    if (id < queries.size() && queries[id]) [[likely]]
        return *queries[id];
    return NewQuery(id, [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; });
}

template <class T>
ComponentIndex::Query& ComponentIndex::QueryFor() const {
    Query& query = QueryEntry<T>();
    Refresh(query);
    return query;
}

template <class T>
bool ComponentIndex::Is(const Component& c) const {
    if constexpr (std::is_same_v<T, Component>) {
        return true;
    } else {
        // Components outside the index (being destroyed) are checked the slow way.
        if (c.indexGroup == NONE) return dynamic_cast<const T*>(&c) != nullptr;
        Query& query = QueryEntry<T>();
        if (c.indexGroup < query.verdict.size() && query.verdict[c.indexGroup] != UNKNOWN) return query.verdict[c.indexGroup] == MATCHES;
        const bool matches = query.matches(c);
        if (query.verdict.size() <= c.indexGroup) query.verdict.resize(groups.size(), UNKNOWN);
        query.verdict[c.indexGroup] = matches ? MATCHES : OTHER;
        return matches;
    }
}

template <class T, class Keep>
void ComponentIndex::Collect(std::vector<T*>& out, Keep&& keep) const {
    const Query& query = QueryFor<T>();
    const size_t start = out.size();
    int matchingGroups = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        if (query.verdict[g] != MATCHES) continue;
        const size_t before = out.size();
        for (Component* c : groups[g].members)
            if (c && keep(*c)) out.push_back(Cast<T>(c));
        if (out.size() != before) ++matchingGroups;
    }
    // Each group is in the order of addition already; several groups are merged by that order.
    if (matchingGroups > 1) {
        std::sort(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(),
                  [](const T* a, const T* b) { return OrderOf(*Back(a)) < OrderOf(*Back(b)); });
    }
}

template <class T, class Keep>
T* ComponentIndex::First(Keep&& keep) const {
    const Query& query = QueryFor<T>();
    Component* best = nullptr;
    for (size_t g = 0; g < groups.size(); ++g) {
        if (query.verdict[g] != MATCHES) continue;
        for (Component* c : groups[g].members) {
            if (!c || !keep(*c)) continue;
            if (!best || OrderOf(*c) < OrderOf(*best)) best = c;
            break;  // later members of this group were added later
        }
    }
    return best ? Cast<T>(best) : nullptr;
}

}  // namespace engine
