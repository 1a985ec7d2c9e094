# Cross-build for 32-bit Windows with Debian's mingw-w64 compilers.
# The -posix variants carry std::thread; -static links the compiler runtime into every binary,
# so that none needs a DLL of the toolchain.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(BRAMBLEWAY_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${BRAMBLEWAY_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BRAMBLEWAY_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${BRAMBLEWAY_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${BRAMBLEWAY_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Test programs run under 32-bit Wine (gtest discovery and ctest alike). The wrapper sets the
# prefix and the quiet, download-free Wine settings.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../../scripts/wine-run.sh)

# pkg-config looks only at the cross libraries, never at the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} ${CMAKE_FIND_ROOT_PATH}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
