# 32-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-i686):
#   cmake --preset win32
# Its programs cannot run under a 64-bit-only Wine, so ctest is not set up to
# run them.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(DROMLET_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
