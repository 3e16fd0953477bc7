// The platform layer: process heap and private heaps, read-only file mapping and
// the directory test. The process heap is the C library's allocator, so a host
// in the same process can free what the plug-in allocates and the reverse.
#pragma once

#include <cstddef>

#include "boundary/voxdb.h"

namespace brisela::core {

// Private heap: every block is remembered so that heap_destroy frees them all.
heap* heap_create();
void heap_destroy(heap* h);  // frees every block still allocated on the heap, then the handle
void* heap_alloc(heap* h, std::size_t bytes);               // zero-filled; none heap = process heap
void* heap_realloc(heap* h, void* block, std::size_t bytes);  // growth zero-filled
void heap_free(heap* h, void* block);                       // none block ignored
std::size_t heap_block_count(const heap* h);                // blocks alive on a private heap

// Maps the first length bytes of a file read-only (0 maps the whole file).
// Fails (none) when the file is missing, empty, or shorter than length.
mapped_file* map_file_read_only(const char* path, std::size_t length_bytes);
void unmap_file(mapped_file* m);  // none allowed

bool is_directory(const char* path);

}  // namespace brisela::core
