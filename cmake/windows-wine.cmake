# Shared part of the two Windows toolchain files: the compilers of the triple
# set by the includer, the search roots (the target's own mingw-w64 tree and
# the dependency prefix that scripts/windows-deps.sh fills inside the build
# tree), static C++ runtime, libgcc and thread library so that a program or
# the plug-in needs only Windows system DLLs, and wine as the emulator that runs test programs
# and build-time tools (through a small launcher in the build tree that gives
# them the build's own wine prefix).
# The posix thread model: GoogleTest needs std::mutex, which GCC 12 has only
# there. The plug-in starts no threads; the thread library is linked in
# statically like the rest of the runtime.
set(CMAKE_C_COMPILER ${BRISELA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BRISELA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${BRISELA_MINGW_TRIPLE}-windres)
set(CMAKE_OBJDUMP ${BRISELA_MINGW_TRIPLE}-objdump)

set(BRISELA_WINDOWS_DEPS "${CMAKE_BINARY_DIR}/deps/prefix" CACHE PATH "Prefix of the Windows builds of the dependencies")
# Its headers are system headers, as the same libraries' are on Linux: their warnings are not ours.
set(CMAKE_C_FLAGS_INIT "-isystem ${BRISELA_WINDOWS_DEPS}/include")
set(CMAKE_CXX_FLAGS_INIT "-isystem ${BRISELA_WINDOWS_DEPS}/include")
set(CMAKE_FIND_ROOT_PATH /usr/${BRISELA_MINGW_TRIPLE} ${BRISELA_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-static")
endforeach()

set(BRISELA_WINE_LAUNCHER "${CMAKE_BINARY_DIR}/wine-run")
set(CMAKE_CROSSCOMPILING_EMULATOR ${BRISELA_WINE_LAUNCHER})
