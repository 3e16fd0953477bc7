# 32-bit Windows (i686-w64-mingw32) cross build with Debian's mingw-w64 (posix
# thread model, see windows-wine.cmake); test programs run under wine (windows-wine.cmake).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(BRISELA_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/windows-wine.cmake)
