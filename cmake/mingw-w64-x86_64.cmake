# Cross-compiles the Windows program (x86_64) with mingw-w64. The posix
# thread model is preferred: GoogleTest needs std::mutex and friends.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLE x86_64-w64-mingw32)
find_program(MINGW_CXX NAMES ${MINGW_TRIPLE}-g++-posix ${MINGW_TRIPLE}-g++
             REQUIRED)
find_program(MINGW_CC NAMES ${MINGW_TRIPLE}-gcc-posix ${MINGW_TRIPLE}-gcc)
find_program(MINGW_RC NAMES ${MINGW_TRIPLE}-windres REQUIRED)
set(CMAKE_CXX_COMPILER ${MINGW_CXX})
if(MINGW_CC)
  set(CMAKE_C_COMPILER ${MINGW_CC})
endif()
set(CMAKE_RC_COMPILER ${MINGW_RC})
# The "-posix" suffix hides the tool prefix from CMake, so name the binutils.
find_program(MINGW_AR NAMES ${MINGW_TRIPLE}-ar)
find_program(MINGW_RANLIB NAMES ${MINGW_TRIPLE}-ranlib)
find_program(MINGW_STRIP NAMES ${MINGW_TRIPLE}-strip)
if(MINGW_AR)
  set(CMAKE_AR ${MINGW_AR} CACHE FILEPATH "")
endif()
if(MINGW_RANLIB)
  set(CMAKE_RANLIB ${MINGW_RANLIB} CACHE FILEPATH "")
endif()
if(MINGW_STRIP)
  set(CMAKE_STRIP ${MINGW_STRIP} CACHE FILEPATH "")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests built here run under wine when CTest is used from this build.
find_program(MINGW_WINE NAMES wine wine64)
if(MINGW_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MINGW_WINE})
endif()

# mingw's libstdc++ lets g++ 12 assume that std::to_chars may fill a buffer
# to its very end, so at -O3 it warns about the separator written after a
# number that is known to fit. The native build keeps this warning on.
set(CMAKE_CXX_FLAGS_INIT "-Wno-stringop-overflow")
