# Cross build for Windows x64 with Debian's mingw-w64 compilers:
#   cmake -S . -B build-windows --toolchain cmake/mingw-w64-x86_64.cmake
# The build takes the Windows flavour (cmake/windows.cmake).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LUMVAL_MINGW_PREFIX x86_64-w64-mingw32)
# the POSIX thread model: GoogleTest needs std::mutex
set(CMAKE_C_COMPILER ${LUMVAL_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LUMVAL_MINGW_PREFIX}-g++-posix)
set(CMAKE_Fortran_COMPILER ${LUMVAL_MINGW_PREFIX}-gfortran-posix)
set(CMAKE_RC_COMPILER ${LUMVAL_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${LUMVAL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(LUMVAL_FLAVOUR windows CACHE STRING "Platform flavour of the library behaviour: linux, macos or windows")
