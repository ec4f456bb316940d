# The sources of the library in conversion/.
list(APPEND LUMVAL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/atolv.cpp
  ${CMAKE_CURRENT_LIST_DIR}/const.cpp
  ${CMAKE_CURRENT_LIST_DIR}/const_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/double.cpp
  ${CMAKE_CURRENT_LIST_DIR}/expression.cpp
  ${CMAKE_CURRENT_LIST_DIR}/format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/series.cpp
)
