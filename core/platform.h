// The platform layer: process heap and private heaps, file streams, read-only
// file mapping and the directory test. The process heap is the one a host in
// the same process allocates from, so either side can free what the other
// allocated: the C library's allocator on POSIX (platform_posix.cpp), the
// heap of GetProcessHeap on Windows (platform_windows.cpp), where a private
// heap is a HeapCreate handle.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>

#include "boundary/voxdb.h"

namespace brisela::core {

// Private heap: destroying it frees every block still allocated on it.
heap* heap_create();
void heap_destroy(heap* h);  // frees every block still allocated on the heap, then the handle
void* heap_alloc(heap* h, std::size_t bytes);               // zero-filled; none heap = process heap
void* heap_realloc(heap* h, void* block, std::size_t bytes);  // growth zero-filled
bool heap_free(heap* h, void* block);  // none block ignored; false when the heap refuses the block
std::size_t heap_block_count(const heap* h);                // blocks alive on a private heap

// Maps the first length bytes of a file read-only (0 maps the whole file).
// Fails (none) when the file is missing, empty, or shorter than length.
mapped_file* map_file_read_only(const char* path, std::size_t length_bytes);
void unmap_file(mapped_file* m);  // none allowed

bool is_directory(const char* path);

// How a file stream is opened. Others may read and write the file meanwhile.
enum class FileOpening {
    read_existing,         // read; the file must exist
    read_write_or_create,  // read and write; created when missing
    write_truncated,       // write; always created empty
    write_or_create,       // write; created when missing, kept otherwise
};
std::FILE* open_file_stream(const char* path, FileOpening how);  // none when it cannot be opened

// Writes the formatted text to the standard error stream, byte for byte (no
// line-end translation), flushed.
void write_error_stream(const char* format, std::va_list args);

}  // namespace brisela::core
