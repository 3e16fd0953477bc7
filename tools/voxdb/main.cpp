// voxdb: writes voice database files.
#include <cstdio>

int main() {
    std::fprintf(stderr, "voxdb: not built yet\n");
    return 1;
}
