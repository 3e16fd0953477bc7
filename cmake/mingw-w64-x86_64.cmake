# 64-bit Windows (x86_64-w64-mingw32) cross build with Debian's mingw-w64 (posix
# thread model, see windows-wine.cmake); test programs run under wine (windows-wine.cmake).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(BRISELA_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/windows-wine.cmake)
