# The sources of the library in kernels/.
list(APPEND LUMVAL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/array_add.cpp
  ${CMAKE_CURRENT_LIST_DIR}/array_idiv.cpp
  ${CMAKE_CURRENT_LIST_DIR}/array_imul.cpp
  ${CMAKE_CURRENT_LIST_DIR}/array_mul.cpp
  ${CMAKE_CURRENT_LIST_DIR}/array_mul_h.cpp
  ${CMAKE_CURRENT_LIST_DIR}/array_mul_k.cpp
  ${CMAKE_CURRENT_LIST_DIR}/array_sub.cpp
  ${CMAKE_CURRENT_LIST_DIR}/words/cpu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/float_add.cpp
  ${CMAKE_CURRENT_LIST_DIR}/float_div.cpp
  ${CMAKE_CURRENT_LIST_DIR}/float_idiv.cpp
  ${CMAKE_CURRENT_LIST_DIR}/float_imul.cpp
  ${CMAKE_CURRENT_LIST_DIR}/float_long.cpp
  ${CMAKE_CURRENT_LIST_DIR}/float_lt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/float_mul.cpp
  ${CMAKE_CURRENT_LIST_DIR}/float_mul_h.cpp
  ${CMAKE_CURRENT_LIST_DIR}/float_mul_k.cpp
  ${CMAKE_CURRENT_LIST_DIR}/float_round.cpp
  ${CMAKE_CURRENT_LIST_DIR}/products/engine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/products/short_product.cpp
  ${CMAKE_CURRENT_LIST_DIR}/words/primitives.cpp
  ${CMAKE_CURRENT_LIST_DIR}/words/ifma.cpp
)
