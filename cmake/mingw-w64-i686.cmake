# Cross-builds stegdrop for 32-bit Windows with Debian's mingw-w64 (i686).
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
# scripts/build-windows.sh does this, with libpng built for the target first.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(STEGDROP_MINGW_TRIPLET i686-w64-mingw32)
# The POSIX thread model, for std::thread (PNG save deflates in parallel).
set(CMAKE_C_COMPILER ${STEGDROP_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${STEGDROP_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${STEGDROP_MINGW_TRIPLET}-windres)

# Target libraries and headers: Debian's mingw-w64 tree (zlib included) and
# the prefix given as STEGDROP_WINDOWS_DEPS (libpng built for the target).
set(CMAKE_FIND_ROOT_PATH /usr/${STEGDROP_MINGW_TRIPLET} ${STEGDROP_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ run-times are linked into each program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Static zlib rather than its import library.
set(ZLIB_USE_STATIC_LIBS ON)

# Release programs ship without symbols.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
