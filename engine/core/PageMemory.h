#pragma once
// Storage for large buffers that are made once and freed whole: decoded pictures and textures.
//
// A block of LARGE_BLOCK_BYTES or more gets pages mapped for it alone, unmapped when it is freed:
// the memory goes back to the system at once, whichever thread made the block and whichever
// frees it. From the general allocator a large block freed may stay with the process: the hole
// it leaves is kept for later requests of that heap, and each thread that allocates has a heap
// of its own, so a picture decoded on a worker and freed on the main thread (or the other way
// round) leaves memory that the next picture, made on another thread, never reuses. Smaller
// blocks come from operator new as usual.
//
// `PageAllocator` is a standard allocator (stateless, every instance equal); `PageBytes` is the
// byte vector the pixel buffers use.

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace engine {

// Blocks from this size up are mapped pages of their own (a 256 × 256 RGBA picture).
inline constexpr std::size_t LARGE_BLOCK_BYTES = 256u * 1024u;

// Pages for `bytes` (zero-filled by the system); throws std::bad_alloc when there is no memory.
inline void* MapLargeBlock(std::size_t bytes) {
    void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    return block;
}

inline void UnmapLargeBlock(void* block, std::size_t bytes) noexcept { ::munmap(block, bytes); }

template <class T>
class PageAllocator {
public:
    using value_type = T;

    PageAllocator() noexcept = default;
    template <class U>
    PageAllocator(const PageAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        const std::size_t bytes = count * sizeof(T);
        if (bytes >= LARGE_BLOCK_BYTES) return static_cast<T*>(MapLargeBlock(bytes));
        return static_cast<T*>(::operator new(bytes));
    }

    // `count` is the one the block was allocated with, so the block is given back the way it came.
    void deallocate(T* block, std::size_t count) noexcept {
        const std::size_t bytes = count * sizeof(T);
        if (bytes >= LARGE_BLOCK_BYTES)
            UnmapLargeBlock(block, bytes);
        else
            ::operator delete(block);
    }

    template <class U>
    bool operator==(const PageAllocator<U>&) const noexcept {
        return true;
    }
};

using PageBytes = std::vector<std::uint8_t, PageAllocator<std::uint8_t>>;

}  // namespace engine
