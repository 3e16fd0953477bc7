// Read-only file mappings as exact heap copies, for the fuzz targets of the
// database readers. The pages of a real mapping run on past its length, so a
// read a few bytes past a mapped section goes unseen; a heap block of exactly
// the mapped length makes the address checker report it. The linker sends
// the library's mmap and munmap here (--wrap=mmap --wrap=munmap); every other
// mapping is passed on unchanged.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

extern "C" void* __real_mmap(void* addr, std::size_t length, int prot, int flags, int fd, off_t offset);
extern "C" int __real_munmap(void* addr, std::size_t length);

namespace {

constexpr int kMaxCopies = 64;
void* g_copies[kMaxCopies];

bool read_all(int fd, unsigned char* to, std::size_t length, off_t offset) {
    std::size_t done = 0;
    while (done < length) {
        ssize_t n = pread(fd, to + done, length - done, offset + static_cast<off_t>(done));
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

extern "C" void* __wrap_mmap(void* addr, std::size_t length, int prot, int flags, int fd, off_t offset) {
    if (addr || prot != PROT_READ || !(flags & MAP_PRIVATE) || (flags & MAP_ANONYMOUS) || fd < 0 || length == 0)
        return __real_mmap(addr, length, prot, flags, fd, offset);
    int slot = 0;
    while (slot < kMaxCopies && g_copies[slot]) ++slot;
    if (slot == kMaxCopies) return __real_mmap(addr, length, prot, flags, fd, offset);
    auto* copy = static_cast<unsigned char*>(std::malloc(length));
    if (!copy) return MAP_FAILED;
    if (!read_all(fd, copy, length, offset)) {
        std::free(copy);
        return MAP_FAILED;
    }
    g_copies[slot] = copy;
    return copy;
}

extern "C" int __wrap_munmap(void* addr, std::size_t length) {
    for (void*& c : g_copies) {
        if (c && c == addr) {
            std::free(c);
            c = nullptr;
            return 0;
        }
    }
    return __real_munmap(addr, length);
}
