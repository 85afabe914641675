#include "platform/Memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kGlibcMalloc = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kGlibcMalloc = false;
#else
constexpr bool kGlibcMalloc = true;
#endif
#else
constexpr bool kGlibcMalloc = true;
#endif

// Bytes held in mappings of their own while `size` bytes are allocated.
std::size_t mappedWhileHolding(std::size_t size) {
    void* block = std::malloc(size);
    std::memset(block, 1, size);
    asm volatile("" : : "g"(block) : "memory");  // the block must really be made
    const std::size_t mapped = mallinfo2().hblkhd;
    std::free(block);
    return mapped;
}

TEST(Memory, ABlockOfAFewHundredKilobytesIsMappedEvenAfterABiggerOneWasFreed) {
    if (!kGlibcMalloc) GTEST_SKIP() << "the sanitizer's allocator replaces glibc's";
    platform::returnLargeBlocksWhenFreed();
    // A freed 8 MB block would raise glibc's moving threshold to 8 MB: a 1 MB block would then
    // come from the heap. With the fixed threshold it is mapped, and unmapped when freed.
    const std::size_t before = mallinfo2().hblkhd;
    EXPECT_GE(mappedWhileHolding(8u << 20), before + (8u << 20));
    EXPECT_GE(mappedWhileHolding(1u << 20), before + (1u << 20));
    EXPECT_EQ(mallinfo2().hblkhd, before);
}

}  // namespace
