# Cross build for 64-bit Windows with mingw-w64, posix thread model (std::thread needs winpthreads).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_cft_triple x86_64-w64-mingw32)

find_program(CMAKE_C_COMPILER NAMES ${_cft_triple}-gcc-posix ${_cft_triple}-gcc)
find_program(CMAKE_CXX_COMPILER NAMES ${_cft_triple}-g++-posix ${_cft_triple}-g++)
find_program(CMAKE_RC_COMPILER NAMES ${_cft_triple}-windres windres)
if(NOT CMAKE_C_COMPILER OR NOT CMAKE_CXX_COMPILER OR NOT CMAKE_RC_COMPILER)
  message(FATAL_ERROR "mingw-w64 (${_cft_triple}-gcc-posix, -g++-posix, -windres) was not found; "
                      "run scripts/fetch-deps.sh or install mingw-w64 and g++-mingw-w64-x86-64-posix")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${_cft_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
