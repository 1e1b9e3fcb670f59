# 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64):
#   cmake --preset win64
# With wine64 installed, ctest runs the tests under it.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(DROMLET_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

# Wine quiet and without a display: no debug channels, no prompts to install
# its .NET and HTML engines, and a prefix of its own inside the build tree
# rather than the user's ~/.wine.
if (NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
    find_program(DROMLET_WINE64 NAMES wine64 HINTS /usr/lib/wine /usr/lib64/wine)
    if (NOT DROMLET_WINE64)
        find_program(DROMLET_WINE64 NAMES wine)
    endif()
    if (DROMLET_WINE64)
        set(CMAKE_CROSSCOMPILING_EMULATOR
            env WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=" WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix
                ${DROMLET_WINE64})
    endif()
endif()
