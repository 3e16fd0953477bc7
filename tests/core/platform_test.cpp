// The platform layer: zero-filled heaps whose growth is zero-filled too, a
// private heap that counts and frees its blocks, heaps shared with the host
// (on Windows the process heap and HeapCreate heaps themselves), and the
// read-only mapping of a file's first bytes with every handle released.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "core/core.h"
#include "tools/testhost/host_os.h"

namespace brisela::core {
namespace {

bool all_zero(const void* block, std::size_t bytes) {
    const auto* p = static_cast<const std::uint8_t*>(block);
    for (std::size_t k = 0; k < bytes; ++k)
        if (p[k] != 0) return false;
    return true;
}

// On the process heap (none) and on a private heap: fresh blocks are zero,
// and so is every byte a reallocation adds, whatever the old bytes held.
TEST(Platform, BlocksAndTheirGrowthAreZeroFilled) {
    heap* own = heap_create();
    ASSERT_NE(own, nullptr);
    for (heap* h : {static_cast<heap*>(nullptr), own}) {
        auto* p = static_cast<std::uint8_t*>(heap_alloc(h, 24));
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(all_zero(p, 24));
        std::memset(p, 0xAB, 24);
        p = static_cast<std::uint8_t*>(heap_realloc(h, p, 4096));
        ASSERT_NE(p, nullptr);
        for (int k = 0; k < 24; ++k) EXPECT_EQ(p[k], 0xAB) << k;
        EXPECT_TRUE(all_zero(p + 24, 4096 - 24)) << "the growth of a reallocation";
        p = static_cast<std::uint8_t*>(heap_realloc(h, p, 8));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p[7], 0xAB);
        EXPECT_TRUE(heap_free(h, p));
        EXPECT_TRUE(heap_free(h, nullptr));
    }
    heap_destroy(own);
}

TEST(Platform, PrivateHeapCountsItsBlocksAndDestroyFreesThem) {
    heap* h = heap_create();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(heap_block_count(h), 0u);
    void* a = heap_alloc(h, 16);
    void* b = heap_alloc(h, 1000);
    heap_alloc(h, 3);
    EXPECT_EQ(heap_block_count(h), 3u);
    EXPECT_TRUE(heap_free(h, a));
    EXPECT_NE(heap_realloc(h, b, 100000), nullptr);
    EXPECT_EQ(heap_block_count(h), 2u);
    heap_destroy(h);  // the two left go with it (the address checker of the sanitizer build sees no leak)
    heap_destroy(nullptr);
}

// A host in the same process frees what the plug-in hands it, and the reverse:
// the process heap is the host's own, and a private heap is the host's handle.
TEST(Platform, HeapsAreTheHostsHeaps) {
#ifdef _WIN32
    void* ours = heap_alloc(nullptr, 40);
    ASSERT_NE(ours, nullptr);
    EXPECT_TRUE(::HeapValidate(::GetProcessHeap(), 0, ours));
    EXPECT_TRUE(::HeapFree(::GetProcessHeap(), 0, ours));
    void* theirs = ::HeapAlloc(::GetProcessHeap(), HEAP_ZERO_MEMORY, 40);
    EXPECT_TRUE(heap_free(nullptr, theirs));

    HANDLE host_heap = ::HeapCreate(0, 0, 0);
    ASSERT_NE(host_heap, nullptr);
    heap* h = reinterpret_cast<heap*>(host_heap);
    void* on_theirs = heap_alloc(h, 64);
    EXPECT_TRUE(::HeapValidate(host_heap, 0, on_theirs));
    EXPECT_EQ(heap_block_count(h), 1u);
    void* made_by_host = ::HeapAlloc(host_heap, HEAP_ZERO_MEMORY, 8);
    EXPECT_EQ(heap_block_count(h), 2u);
    mem_free_on(h, made_by_host);
    EXPECT_TRUE(::HeapFree(host_heap, 0, on_theirs));
    EXPECT_TRUE(::HeapDestroy(host_heap));
#else
    void* ours = heap_alloc(nullptr, 40);
    ASSERT_NE(ours, nullptr);
    std::free(ours);
    void* theirs = std::calloc(1, 40);
    EXPECT_TRUE(heap_free(nullptr, theirs));
#endif
}

// Mapping the first bytes of a file: a length of 0 maps the whole file, a
// length past its end or an empty file is refused, and a refusal leaves no
// file or mapping handle open.
TEST(Platform, MappingOfAFilesFirstBytes) {
    struct Case {
        const char* id;
        int file_bytes;  // -1: no file; -2: a directory
        std::size_t length_bytes;
        std::size_t mapped_bytes;  // 0: refused
        const char* note;
    };
    const Case cases[] = {
        {"map.1", 100, 0, 100, "0 maps the whole file"},
        {"map.2", 100, 100, 100, "exactly the file"},
        {"map.3", 100, 40, 40, "the first bytes"},
        {"map.4", 100, 101, 0, "one byte past the end"},
        {"map.5", 0, 0, 0, "an empty file"},
        {"map.6", -1, 0, 0, "no such file"},
        {"map.7", -2, 0, 0, "a directory"},
    };
    testhost::ScratchDir dir("platform_test");
    ASSERT_TRUE(dir.ok());
    for (const Case& c : cases) {
        std::string path = dir.path() + "/" + c.id;
        std::vector<char> bytes(static_cast<std::size_t>(c.file_bytes > 0 ? c.file_bytes : 0));
        for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>(k * 7);
        if (c.file_bytes >= 0) {
            std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        } else if (c.file_bytes == -2) {
            std::filesystem::create_directory(path);
        }
        EXPECT_EQ(is_directory(path.c_str()), c.file_bytes == -2) << c.id;

        const std::size_t before = testhost::open_handle_count();
        mapped_file* m = map_file_read_only(path.c_str(), c.length_bytes);
        if (c.mapped_bytes == 0) {
            EXPECT_EQ(m, nullptr) << c.id << ": " << c.note;
        } else {
            ASSERT_NE(m, nullptr) << c.id << ": " << c.note;
            EXPECT_EQ(m->length_bytes, c.mapped_bytes) << c.id;
            EXPECT_EQ(std::memcmp(m->view, bytes.data(), c.mapped_bytes), 0) << c.id;
            EXPECT_NE(m->mapping, nullptr) << c.id;
            EXPECT_GT(testhost::open_handle_count(), before) << c.id << ": the mapping holds the file";
            unmap_file(m);
        }
        EXPECT_EQ(testhost::open_handle_count(), before) << c.id << ": " << c.note;
    }
    unmap_file(nullptr);
    EXPECT_EQ(map_file_read_only(nullptr, 0), nullptr);
    EXPECT_FALSE(is_directory(nullptr));
}

}  // namespace
}  // namespace brisela::core
