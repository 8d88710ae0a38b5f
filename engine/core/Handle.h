#pragma once
// Weak handles: the way to hold a scene object or component past the current call.
// A handle reads null once its target is destroyed, so a delayed step that outlives its target
// does nothing instead of touching freed memory.

#include <memory>

namespace engine {

// Liveness token owned by every object and component. Handles keep a weak reference to it.
using AliveToken = std::shared_ptr<const bool>;

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target, const AliveToken& token) : target(target), alive(token) {}

    // Converts between handles of related types (derived to base).
    template <class U>
    requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other) : target(other.Get()), alive(other.Token()) {}

    T* Get() const { return alive.expired() ? nullptr : target; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Handle& other) const { return Get() == other.Get(); }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    void Reset() { *this = Handle(); }

    std::weak_ptr<const bool> Token() const { return alive; }

private:
    T* target = nullptr;
    std::weak_ptr<const bool> alive;
};

}  // namespace engine
