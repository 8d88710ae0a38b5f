#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <numeric>
#include <thread>
#include <vector>

#include "engine/core/PageMemory.h"

using namespace engine;

namespace {

// Whether every page of [block, block + bytes) is mapped in this process.
bool Mapped(const void* block, std::size_t bytes) {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(block) / page * page;
    const std::size_t length = reinterpret_cast<std::uintptr_t>(block) + bytes - start;
    std::vector<unsigned char> resident((length + page - 1) / page);
    if (::mincore(reinterpret_cast<void*>(start), length, resident.data()) == 0) return true;
    EXPECT_EQ(errno, ENOMEM);
    return false;
}

}  // namespace

// A picture decoded on a worker and let go of on the main thread: its memory is the system's again
// as soon as it is freed, whichever thread made it.
TEST(PageMemory, ALargeBufferFreedOnAnotherThreadGoesBackToTheSystem) {
    const std::size_t bytes = 750 * 1624 * 4;
    PageBytes pixels;
    std::thread worker([&] { pixels.assign(bytes, 7); });
    worker.join();
    const std::uint8_t* block = pixels.data();
    ASSERT_TRUE(Mapped(block, bytes));
    EXPECT_EQ(std::accumulate(pixels.begin(), pixels.end(), std::uint64_t(0)), std::uint64_t(bytes) * 7);
    pixels = PageBytes();
    EXPECT_FALSE(Mapped(block, bytes));
}

// A buffer growing past the threshold and shrinking below it again moves between the general
// allocator and pages of its own, each block given back the way it came, its bytes kept.
TEST(PageMemory, ABufferCrossingTheThresholdKeepsItsBytes) {
    PageBytes bytes(1000);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t(0));
    for (std::size_t size : {LARGE_BLOCK_BYTES - 1, LARGE_BLOCK_BYTES, 4 * LARGE_BLOCK_BYTES, std::size_t(1000)}) {
        SCOPED_TRACE(size);
        bytes.resize(size, 0xAB);
        bytes.shrink_to_fit();
        for (std::size_t i = 0; i < 1000; ++i) ASSERT_EQ(bytes[i], std::uint8_t(i));
        if (size > 1000) EXPECT_EQ(bytes[size - 1], 0xAB);
        const PageBytes copy = bytes;
        EXPECT_EQ(copy, bytes);
    }
}
