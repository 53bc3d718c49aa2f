# Cross-building the Windows programs on Linux with MinGW-w64 (the POSIX-threads flavour of
# Debian's g++-mingw-w64-x86-64, which has std::thread and std::mutex). The programs link the
# compiler's own run-time libraries statically, so that they run on a machine without them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QVLC_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QVLC_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QVLC_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QVLC_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QVLC_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread inside each executable: only system DLLs stay outside.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests and the programs run under Wine on the build machine.
find_program(QVLC_WINE NAMES wine wine64)
if(QVLC_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QVLC_WINE})
endif()
