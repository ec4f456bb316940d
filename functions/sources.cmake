list(APPEND LUMVAL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/func_common.cpp
  ${CMAKE_CURRENT_LIST_DIR}/taylor_tranc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/taylor_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reciprocal_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/func_sqrt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/func_modf.cpp
  ${CMAKE_CURRENT_LIST_DIR}/func_fmod.cpp)
