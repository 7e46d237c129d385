cmake_minimum_required(VERSION 3.25)
# cmake -P cmake/tests/integration_only_test.cmake
# Which test files the sanitizer build may leave out: only those whose every
# test is of an *Integration suite. A file taken for integration-only wrongly
# would drop its unit tests from the sanitizer run without a word.
include(${CMAKE_CURRENT_LIST_DIR}/../Vek.cmake)
set(work ${CMAKE_CURRENT_BINARY_DIR}/integration_only_test)
file(MAKE_DIRECTORY ${work})
set(failed 0)

# expect(<name> <TRUE|FALSE> <the file's text>)
function(expect name expected text)
  string(MAKE_C_IDENTIFIER "${name}" file)
  set(file ${work}/${file}_test.cpp)
  file(WRITE ${file} "${text}\n")
  vek_integration_only(only ${file})
  if(NOT only STREQUAL expected)
    message(SEND_ERROR "${name}: integration only is ${only}, expected ${expected}")
    set(failed 1 PARENT_SCOPE)
  endif()
endfunction()

expect("fixture, plain and parameterised tests" TRUE
       "TEST_F(LinkIntegration, Opens) {}\nTEST(LinkIntegration, Closes) {}\n  TEST_P(ScanIntegration, Reads) {}")
expect("commented-out unit test" TRUE "TEST(LinkIntegration, Opens) {}\n// TEST(Link, Old) {}")
expect("one unit test among them" FALSE "TEST_F(LinkIntegration, Opens) {}\nTEST(Link, ParsesHeader) {}")
expect("unit tests only" FALSE "TEST(Link, ParsesHeader) {}")
expect("no test at all" FALSE "int Helper() { return 1; }")
expect("suite named on the next line" FALSE "TEST_F(LinkIntegration, Opens) {}\nTEST_F(\n    Link, ParsesHeader) {}")
expect("Integration not at the name's end" FALSE "TEST(LinkIntegration, Opens) {}\nTEST(IntegrationHelpers, Split) {}")
expect("a unit test on one line" FALSE "TEST(LinkIntegration, Opens) {}\nTEST(Link, Header) { EXPECT_EQ(1, 1); }")

if(failed)
  message(FATAL_ERROR "integration-only files: a case failed")
endif()
