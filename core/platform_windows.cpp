// The platform layer on Windows. The process heap is GetProcessHeap(); a
// private heap is the HANDLE of HeapCreate, so a host frees what it is handed
// with HeapFree and destroys an utterance heap with HeapDestroy, and the
// plug-in does the same with the host's blocks. Every block is zero-filled by
// the heap itself (HEAP_ZERO_MEMORY, growth included on reallocation). File
// mapping is a read-only file-mapping object over the file's first bytes with
// one view; file streams are C streams over CreateFileA handles. Whatever is
// opened for reading must be a file of a disk.
#include "core/platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>

namespace brisela::core {
namespace {

HANDLE heap_handle(const heap* h) {
    return h ? reinterpret_cast<HANDLE>(const_cast<heap*>(h)) : ::GetProcessHeap();
}

HANDLE to_handle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

// True for a handle on a file of a disk: not a device (NUL, CON, CONIN$, a
// serial port), a pipe or a socket. Opening any of those for reading succeeds
// without waiting (CreateFileA does not wait for a pipe's other end as
// open(2) does for a FIFO's), but a read may then wait for ever or never see
// a database: they are refused before the first read. A directory never gets
// this far: without FILE_FLAG_BACKUP_SEMANTICS, CreateFileA opens only what
// is not one (and the loader looks into a directory, by its attributes,
// before it opens anything).
bool is_disk_file(HANDLE file) { return ::GetFileType(file) == FILE_TYPE_DISK; }

// Opens a file of a disk for reading, shared with every other reader and
// writer; anything else named by the path is closed again and refused.
HANDLE open_for_reading(const char* path) {
    HANDLE file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE && !is_disk_file(file)) {
        ::CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

}  // namespace

heap* heap_create() { return reinterpret_cast<heap*>(::HeapCreate(0, 0, 0)); }

void heap_destroy(heap* h) {
    if (h) ::HeapDestroy(heap_handle(h));
}

void* heap_alloc(heap* h, std::size_t bytes) { return ::HeapAlloc(heap_handle(h), HEAP_ZERO_MEMORY, bytes); }

void* heap_realloc(heap* h, void* block, std::size_t bytes) {
    if (!block) return heap_alloc(h, bytes);
    return ::HeapReAlloc(heap_handle(h), HEAP_ZERO_MEMORY, block, bytes);
}

bool heap_free(heap* h, void* block) { return !block || ::HeapFree(heap_handle(h), 0, block) != FALSE; }

std::size_t heap_block_count(const heap* h) {
    if (!h) return 0;
    HANDLE handle = heap_handle(h);
    std::size_t count = 0;
    PROCESS_HEAP_ENTRY entry{};
    if (!::HeapLock(handle)) return 0;
    while (::HeapWalk(handle, &entry)) {
        if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) ++count;
    }
    ::HeapUnlock(handle);
    return count;
}

// The record holds the view, the file handle, the mapped length and the
// mapping handle; every failure path closes what was opened before it.
mapped_file* map_file_read_only(const char* path, std::size_t length_bytes) {
    if (!path) return nullptr;
    HANDLE file = open_for_reading(path);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file, &size) || size.QuadPart <= 0) {
        ::CloseHandle(file);
        return nullptr;
    }
    auto file_bytes = static_cast<std::uint64_t>(size.QuadPart);
    std::uint64_t want = length_bytes == 0 ? file_bytes : length_bytes;
    // A mapping object may not reach past the end of a file opened for
    // reading, and a view past it would fault: a short file is refused.
    if (want == 0 || want > file_bytes || want > SIZE_MAX) {
        ::CloseHandle(file);
        return nullptr;
    }
    HANDLE mapping = ::CreateFileMappingA(file, nullptr, PAGE_READONLY, static_cast<DWORD>(want >> 32),
                                          static_cast<DWORD>(want & 0xFFFFFFFFu), nullptr);
    if (!mapping) {
        ::CloseHandle(file);
        return nullptr;
    }
    void* view = ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(want));
    if (!view) {
        ::CloseHandle(mapping);
        ::CloseHandle(file);
        return nullptr;
    }
    auto* m = static_cast<mapped_file*>(heap_alloc(nullptr, sizeof(mapped_file)));
    if (!m) {
        ::UnmapViewOfFile(view);
        ::CloseHandle(mapping);
        ::CloseHandle(file);
        return nullptr;
    }
    m->view = static_cast<const std::uint8_t*>(view);
    m->file = reinterpret_cast<std::intptr_t>(file);
    m->length_bytes = static_cast<std::size_t>(want);
    m->mapping = mapping;
    return m;
}

void unmap_file(mapped_file* m) {
    if (!m) return;
    if (m->view) ::UnmapViewOfFile(m->view);
    if (m->mapping) ::CloseHandle(m->mapping);
    if (m->file && to_handle(m->file) != INVALID_HANDLE_VALUE) ::CloseHandle(to_handle(m->file));
    heap_free(nullptr, m);
}

bool is_directory(const char* path) {
    if (!path) return false;
    DWORD attributes = ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The C runtime's stderr belongs to the host and is in text mode, which would
// write CR LF for every LF: the text goes to the standard error handle
// directly, after whatever the runtime still holds for it.
void write_error_stream(const char* format, std::va_list args) {
    char local[512];
    std::va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(local, sizeof local, format, args);
    if (n < 0) {
        va_end(again);
        return;
    }
    char* text = local;
    if (static_cast<std::size_t>(n) >= sizeof local) {
        text = static_cast<char*>(heap_alloc(nullptr, static_cast<std::size_t>(n) + 1));
        if (text) std::vsnprintf(text, static_cast<std::size_t>(n) + 1, format, again);
    }
    va_end(again);
    if (!text) return;
    std::fflush(stderr);
    HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
    for (DWORD done = 0, written = 0; err && err != INVALID_HANDLE_VALUE && done < static_cast<DWORD>(n);
         done += written) {
        if (!::WriteFile(err, text + done, static_cast<DWORD>(n) - done, &written, nullptr) || written == 0) break;
    }
    if (text != local) heap_free(nullptr, text);
}

std::FILE* open_file_stream(const char* path, FileOpening how) {
    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    int descriptor_flags = _O_RDONLY;
    const char* stream_mode = "rb";
    switch (how) {
    case FileOpening::read_existing: break;
    case FileOpening::read_write_or_create:
        access = GENERIC_READ | GENERIC_WRITE;
        disposition = OPEN_ALWAYS;
        descriptor_flags = _O_RDWR;
        stream_mode = "r+b";
        break;
    case FileOpening::write_truncated:
        access = GENERIC_WRITE;
        disposition = CREATE_ALWAYS;
        descriptor_flags = _O_WRONLY;
        stream_mode = "wb";
        break;
    case FileOpening::write_or_create:
        access = GENERIC_WRITE;
        disposition = OPEN_ALWAYS;
        descriptor_flags = _O_WRONLY;
        stream_mode = "wb";  // the stream is attached to an open handle: nothing is truncated
        break;
    }
    HANDLE file = ::CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    // A stream that is read is a file of a disk; a device, a pipe or a
    // directory is refused at once, before a read could wait on it. A stream
    // that is only written may go anywhere (NUL included).
    const bool reads = how == FileOpening::read_existing || how == FileOpening::read_write_or_create;
    if (reads && !is_disk_file(file)) {
        ::CloseHandle(file);
        return nullptr;
    }
    // The C stream takes the handle over: closing the stream closes it.
    int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(file), descriptor_flags | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(file);
        return nullptr;
    }
    std::FILE* f = ::_fdopen(fd, stream_mode);
    if (!f) ::_close(fd);
    return f;
}

}  // namespace brisela::core
