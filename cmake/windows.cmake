# The Windows x64 build (included by the top-level CMakeLists.txt when the
# target system is Windows, e.g. through cmake/mingw-w64-x86_64.cmake).
#
# It takes the Windows flavour, makes lumval.dll (with its import library
# liblumval.dll.a) exporting the native and Fortran interfaces, and one
# <gateway>.mexw64 per gateway importing from it. Every program and DLL goes
# into bin/, where the Windows loader finds the DLLs beside the programs;
# the compilers' runtime libraries are linked in statically, so that nothing
# but the system's DLLs and ours is needed.
if(NOT LUMVAL_FLAVOUR STREQUAL "windows")
  message(FATAL_ERROR "A Windows build takes the Windows flavour (LUMVAL_FLAVOUR=windows)")
endif()

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
add_link_options(-static)
# the C99 printf family of mingw (%zu, %lld) in C as in C++
add_compile_definitions(__USE_MINGW_ANSI_STDIO=1)

# No Octave, sanitizers or benchmarks for Windows here.
set(LUMVAL_BUILD_OCTAVE OFF CACHE BOOL "" FORCE)
set(LUMVAL_BUILD_BENCH OFF CACHE BOOL "" FORCE)
set(LUMVAL_SANITIZE OFF CACHE BOOL "" FORCE)

# Test programs run under Wine with the prefix in the build tree.
if(CMAKE_CROSSCOMPILING)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/windows/wine.sh ${PROJECT_BINARY_DIR}/wine)
endif()

# Gateways not built for Windows: the expression gateway refuses a text it
# cannot read by walking it with the library's expression reader first, which
# lumval.dll does not export (nor is the gateway among its deliverables).
set(LUMVAL_WINDOWS_WITHOUT_GATEWAYS morvel_float_etolv)

# A gateway as <gateway>.mexw64: a DLL exporting mexFunction alone, importing
# the library routines it calls from lumval.dll and the MATLAB API from
# libmx.dll and libmex.dll (called from mex/CMakeLists.txt).
function(lumval_add_windows_plugin target source outdir)
  add_library(${target} MODULE ${source})
  target_include_directories(${target} PRIVATE
    ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE LUMVAL_FLAVOUR=${LUMVAL_FLAVOUR_ID})
  target_compile_options(${target} PRIVATE ${LUMVAL_WARNINGS} -fno-exceptions -fno-rtti)
  target_link_libraries(${target} PRIVATE lumval lumval_host_mx lumval_host_mex)
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    SUFFIX ".mexw64"
    LIBRARY_OUTPUT_DIRECTORY ${outdir})
endfunction()
