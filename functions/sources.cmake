# The sources of the library in functions/.
list(APPEND LUMVAL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/func_common.cpp
  ${CMAKE_CURRENT_LIST_DIR}/taylor_tranc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/taylor_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reciprocal_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/add_reduction.cpp
  ${CMAKE_CURRENT_LIST_DIR}/horner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/func_exp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trig.cpp
  ${CMAKE_CURRENT_LIST_DIR}/func_sin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/func_cos.cpp
  ${CMAKE_CURRENT_LIST_DIR}/func_sqrt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/func_modf.cpp
  ${CMAKE_CURRENT_LIST_DIR}/func_fmod.cpp)
list(APPEND LUMVAL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/func_log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/func_atan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/func_asin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/func_pow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/func_pow_long.cpp
  ${CMAKE_CURRENT_LIST_DIR}/func_rand.cpp)
