# The differential programs of tests/flavours (calls.cpp: the native
# interface through the shared library; gateway_calls.cpp: the gateways in
# our MEX host) and their tests, labelled "flavours". In the Linux flavour
# each records its calls into ${PROJECT_BINARY_DIR}/<name>-linux.txt when
# built, and its test checks that record; in the other flavours the test
# checks against the Linux build's records, found beside
# LUMVAL_REFERENCE_CALLS (<linux build>/calls-linux.txt).
set(LUMVAL_REFERENCE_CALLS "" CACHE FILEPATH
  "The Linux flavour's record of calls (<linux build>/calls-linux.txt) for the other flavours' differential tests")

# lumval_add_calls_test(<name> <source> <labels> <libraries>...): the program
# lumval_<name> and its test flavours.<name>_<flavour>.
function(lumval_add_calls_test name source labels)
  set(target lumval_${name})
  add_executable(${target} ${PROJECT_SOURCE_DIR}/tests/flavours/${source})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARGN})
  target_compile_options(${target} PRIVATE ${LUMVAL_WARNINGS})
  if(LUMVAL_FLAVOUR STREQUAL "linux")
    set(record ${PROJECT_BINARY_DIR}/${name}-linux.txt)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${target} record ${record}
      COMMENT "Recording the Linux flavour's ${name} into ${record}"
      VERBATIM)
  elseif(LUMVAL_REFERENCE_CALLS)
    get_filename_component(dir ${LUMVAL_REFERENCE_CALLS} DIRECTORY)
    set(record ${dir}/${name}-linux.txt)
  else()
    message(STATUS "LUMVAL_REFERENCE_CALLS not set: ${name} is not compared with the Linux flavour's")
    return()
  endif()
  add_test(NAME flavours.${name}_${LUMVAL_FLAVOUR} COMMAND ${target} check ${record})
  set_tests_properties(flavours.${name}_${LUMVAL_FLAVOUR} PROPERTIES LABELS "flavours;${labels}")
endfunction()

# The native interface, through the shared library.
function(lumval_add_library_calls_test)
  lumval_add_calls_test(calls calls.cpp unit lumval lumval_test_words)
endfunction()

# The gateways, in our MEX host (after they are built).
function(lumval_add_gateway_calls_test)
  lumval_add_calls_test(gateway_calls gateway_calls.cpp mex lumval lumval_mex_harness)
  if(TARGET lumval_gateway_calls)
    add_dependencies(lumval_gateway_calls ${LUMVAL_MEX_GATEWAYS})
  endif()
endfunction()
