# Helpers shared by every folder: one static library per folder, one test
# binary per folder registered twice (unit and integration), thin programs.

# vek_library(<target> DEPS <libs...>)
# Sources are the folder's *.cpp files (not tests/, not *_main.cpp).
function(vek_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "_main\\.cpp$")
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# vek_program(<name> <main.cpp> DEPS <libs...>)
function(vek_program name main)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${main})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

# vek_tests(<target> DEPS <libs...>)
# The folder's tests/*.cpp become one binary. Suites named *Integration are
# the integration tests; everything else is a unit test.
function(vek_tests target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "_main\\.cpp$")
  add_executable(${target} ${srcs})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${target}.unit COMMAND ${target} --gtest_filter=-*Integration.*:*Integration/*)
  set_tests_properties(${target}.unit PROPERTIES LABELS unit)
  add_test(NAME ${target}.integration COMMAND ${target} --gtest_filter=*Integration.*:*Integration/*)
  set_tests_properties(${target}.integration PROPERTIES LABELS integration)
endfunction()
