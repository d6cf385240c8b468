# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (tools/build-windows uses it):
#   cmake -S . -B build-windows --toolchain cmake/toolchain-mingw-w64-x86_64.cmake
# The compilers of the posix thread model: those of the win32 model have no std::mutex
# or std::thread. Programs are linked statically, so that each .exe needs only Windows'
# own DLLs (no libstdc++, libgcc or winpthread beside it). Where Wine is installed, the
# tests run under it (ctest in the build folder; tools/build-windows starts Wine's server
# first, without which ctest waits for ever on the server's inherited output).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TTO_MINGW_TRIPLET x86_64-w64-mingw32)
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

find_program(TTO_WINE_EMULATOR wine)
if(TTO_WINE_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TTO_WINE_EMULATOR})
endif()
