// The platform layer on POSIX: the process heap is calloc/realloc/free; a
// private heap is a handle that chains its blocks so that destroying it frees
// them all; file mapping is mmap of the file's first bytes; file streams are
// C streams over open(2) descriptors.
#include "core/platform.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>


// A block of a private heap: this header, then the caller's bytes. The header
// is 16-byte aligned so the caller's bytes keep the allocator's alignment.
struct alignas(16) heap_block {
    heap_block* prev;
    heap_block* next;
    std::size_t bytes;
};

// The contract's opaque private heap, as this layer makes it.
struct heap {
    heap_block* first;
    std::size_t block_count;
};

namespace brisela {
namespace core {
namespace {

heap_block* header_of(void* block) { return static_cast<heap_block*>(block) - 1; }

void link_block(heap* h, heap_block* b) {
    b->prev = nullptr;
    b->next = h->first;
    if (h->first) h->first->prev = b;
    h->first = b;
    ++h->block_count;
}

void unlink_block(heap* h, heap_block* b) {
    if (b->prev) b->prev->next = b->next; else h->first = b->next;
    if (b->next) b->next->prev = b->prev;
    --h->block_count;
}

// Zero the allocator's slack after a process-heap block so that a later
// reallocation can zero-fill its growth from the usable size on.
void* zero_slack(void* p, std::size_t bytes) {
    std::size_t usable = malloc_usable_size(p);
    if (usable > bytes) std::memset(static_cast<char*>(p) + bytes, 0, usable - bytes);
    return p;
}

}  // namespace

heap* heap_create() {
    auto* h = static_cast<heap*>(std::calloc(1, sizeof(heap)));
    return h;
}

void heap_destroy(heap* h) {
    if (!h) return;
    heap_block* b = h->first;
    while (b) {
        heap_block* next = b->next;
        std::free(b);
        b = next;
    }
    std::free(h);
}

void* heap_alloc(heap* h, std::size_t bytes) {
    if (!h) {
        void* p = std::calloc(1, bytes);
        return p ? zero_slack(p, bytes) : nullptr;
    }
    auto* b = static_cast<heap_block*>(std::calloc(1, sizeof(heap_block) + bytes));
    if (!b) return nullptr;
    b->bytes = bytes;
    link_block(h, b);
    return b + 1;
}

void* heap_realloc(heap* h, void* block, std::size_t bytes) {
    if (!block) return heap_alloc(h, bytes);
    if (!h) {
        std::size_t old_usable = malloc_usable_size(block);
        void* p = std::realloc(block, bytes);
        if (!p) return nullptr;
        std::size_t usable = malloc_usable_size(p);
        if (usable > old_usable) std::memset(static_cast<char*>(p) + old_usable, 0, usable - old_usable);
        return p;
    }
    heap_block* old = header_of(block);
    std::size_t old_bytes = old->bytes;
    unlink_block(h, old);
    auto* b = static_cast<heap_block*>(std::realloc(old, sizeof(heap_block) + bytes));
    if (!b) {
        link_block(h, old);
        return nullptr;
    }
    if (bytes > old_bytes) std::memset(reinterpret_cast<char*>(b + 1) + old_bytes, 0, bytes - old_bytes);
    b->bytes = bytes;
    link_block(h, b);
    return b + 1;
}

bool heap_free(heap* h, void* block) {
    if (!block) return true;
    if (!h) {
        std::free(block);
        return true;
    }
    heap_block* b = header_of(block);
    unlink_block(h, b);
    std::free(b);
    return true;
}

std::size_t heap_block_count(const heap* h) { return h ? h->block_count : 0; }

mapped_file* map_file_read_only(const char* path, std::size_t length_bytes) {
    if (!path) return nullptr;
    int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a FIFO must not block; it is refused below
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    auto file_bytes = static_cast<std::uint64_t>(st.st_size);
    std::uint64_t want = length_bytes == 0 ? file_bytes : length_bytes;
    // Pages past the end of a file fault on first touch, so a file shorter
    // than the length asked for is refused rather than mapped.
    if (want == 0 || want > file_bytes || want > SIZE_MAX) {
        ::close(fd);
        return nullptr;
    }
    void* view = ::mmap(nullptr, static_cast<std::size_t>(want), PROT_READ, MAP_PRIVATE, fd, 0);
    if (view == MAP_FAILED) {
        ::close(fd);
        return nullptr;
    }
    auto* m = static_cast<mapped_file*>(std::calloc(1, sizeof(mapped_file)));
    if (!m) {
        ::munmap(view, static_cast<std::size_t>(want));
        ::close(fd);
        return nullptr;
    }
    m->view = static_cast<const std::uint8_t*>(view);
    m->file = fd;
    m->length_bytes = static_cast<std::size_t>(want);
    m->mapping = view;
    return m;
}

void unmap_file(mapped_file* m) {
    if (!m) return;
    if (m->mapping) ::munmap(m->mapping, m->length_bytes);
    if (m->file >= 0) ::close(static_cast<int>(m->file));
    std::free(m);
}

bool is_directory(const char* path) {
    struct stat st;
    return path && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

void write_error_stream(const char* format, std::va_list args) {
    std::vfprintf(stderr, format, args);
    std::fflush(stderr);
}

std::FILE* open_file_stream(const char* path, FileOpening how) {
    int flags = 0;
    const char* stream_mode = "rb";
    switch (how) {
    case FileOpening::read_existing: flags = O_RDONLY; stream_mode = "rb"; break;
    case FileOpening::read_write_or_create: flags = O_RDWR | O_CREAT; stream_mode = "r+b"; break;
    case FileOpening::write_truncated: flags = O_WRONLY | O_CREAT | O_TRUNC; stream_mode = "wb"; break;
    case FileOpening::write_or_create: flags = O_WRONLY | O_CREAT; stream_mode = "wb"; break;  // fdopen never truncates
    }
    // A stream that is read is a regular file; a FIFO, a device or a directory
    // is refused at once. It is opened without blocking (opening a FIFO would
    // otherwise wait for a writer) and its reads then block as usual.
    const bool reads = how == FileOpening::read_existing || how == FileOpening::read_write_or_create;
    int fd = ::open(path, flags | O_CLOEXEC | (reads ? O_NONBLOCK : 0), 0666);
    if (fd < 0) return nullptr;
    struct stat st;
    if (reads && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
                  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, stream_mode);
    if (!f) ::close(fd);
    return f;
}

}  // namespace core
}  // namespace brisela
