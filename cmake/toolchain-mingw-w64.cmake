# Cross-compiles for Windows with Debian's MinGW-w64 (tools/build-windows uses it):
#   cmake -S . -B build-windows --toolchain cmake/toolchain-mingw-w64.cmake
#         [-DTTO_WINDOWS_ARCH=x86_64|i686]
# 64-bit by default; i686 makes the 32-bit programs. The compilers of the posix thread
# model: those of the win32 model have no std::mutex or std::thread. Programs are linked
# statically, so that each .exe needs only Windows' own DLLs (no libstdc++, libgcc or
# winpthread beside it). Where Wine is installed, the 64-bit tests run under it (ctest in
# the build folder; tools/build-windows starts Wine's server first, without which ctest
# waits for ever on the server's inherited output).
set(TTO_WINDOWS_ARCH x86_64 CACHE STRING "The Windows processor: x86_64 or i686")
set_property(CACHE TTO_WINDOWS_ARCH PROPERTY STRINGS x86_64 i686)
# The checks CMake compiles on its own read this file again, with the same processor.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TTO_WINDOWS_ARCH)

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${TTO_WINDOWS_ARCH})

set(TTO_MINGW_TRIPLET ${TTO_WINDOWS_ARCH}-w64-mingw32)
set(CMAKE_C_COMPILER ${TTO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TTO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TTO_MINGW_TRIPLET}-windres)

# Libraries and headers come from the MinGW tree only; programs run on this machine.
set(CMAKE_FIND_ROOT_PATH /usr/${TTO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# 64-bit Wine runs the 64-bit programs; these machines run no 32-bit ones.
find_program(TTO_WINE_EMULATOR wine)
if(TTO_WINE_EMULATOR AND TTO_WINDOWS_ARCH STREQUAL "x86_64")
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TTO_WINE_EMULATOR})
endif()
