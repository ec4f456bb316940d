# The differential program of tests/flavours/calls.cpp, linked against the
# shared library, and its test (label "unit"): in the Linux flavour it records
# its calls into ${PROJECT_BINARY_DIR}/calls-linux.txt when built and checks
# that record; in the other flavours it checks against LUMVAL_REFERENCE_CALLS.
set(LUMVAL_REFERENCE_CALLS "" CACHE FILEPATH
  "The Linux flavour's record of calls (<linux build>/calls-linux.txt) for the other flavours' differential test")

function(lumval_add_calls_test)
  add_executable(lumval_calls ${PROJECT_SOURCE_DIR}/tests/flavours/calls.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/words.cpp)
  target_include_directories(lumval_calls PRIVATE ${PROJECT_SOURCE_DIR}/tests/support ${PROJECT_SOURCE_DIR})
  target_link_libraries(lumval_calls PRIVATE lumval)
  target_compile_options(lumval_calls PRIVATE ${LUMVAL_WARNINGS})
  if(LUMVAL_FLAVOUR STREQUAL "linux")
    set(record ${PROJECT_BINARY_DIR}/calls-linux.txt)
    add_custom_command(TARGET lumval_calls POST_BUILD
      COMMAND lumval_calls record ${record}
      COMMENT "Recording the Linux flavour's calls into ${record}"
      VERBATIM)
  elseif(LUMVAL_REFERENCE_CALLS)
    set(record ${LUMVAL_REFERENCE_CALLS})
  else()
    message(STATUS "LUMVAL_REFERENCE_CALLS not set: the calls are not compared with the Linux flavour's")
    return()
  endif()
  add_test(NAME flavours.calls_${LUMVAL_FLAVOUR} COMMAND lumval_calls check ${record})
  set_tests_properties(flavours.calls_${LUMVAL_FLAVOUR} PROPERTIES LABELS "unit;flavours")
endfunction()
