# Shared part of the MinGW-w64 toolchain files; they set DROMLET_MINGW_TRIPLE
# and CMAKE_SYSTEM_PROCESSOR, then include this one.
set(CMAKE_SYSTEM_NAME Windows)

# The POSIX thread model: the Win32 one of Debian's GCC 12 has no std::mutex,
# which GoogleTest needs.
set(CMAKE_C_COMPILER ${DROMLET_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DROMLET_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${DROMLET_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${DROMLET_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything linked in, the C and C++ runtimes and winpthread included, so
# that fir.exe is one file that runs on a bare Windows.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
