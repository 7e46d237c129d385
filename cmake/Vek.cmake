# Helpers shared by every folder: one static library per folder, one test
# binary per folder registered twice (unit and integration), thin programs.

# vek_library(<target> DEPS <libs...>)
# Sources are the folder's *.cpp files (not tests/, not *_main.cpp), less
# those a vek_library_part of the folder took.
function(vek_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "_main\\.cpp$")
  get_property(parts DIRECTORY PROPERTY VEK_PART_SOURCES)
  if(parts)
    list(REMOVE_ITEM srcs ${parts})
  endif()
  _vek_add_library(${target} "${srcs}" "${ARG_DEPS}")
endfunction()

# vek_library_part(<target> FILES <file.cpp...> DEPS <libs...>)
# A library of some of the folder's files, declared before the folder's
# vek_library, which leaves them out: the files that call a layer the rest of
# the folder does not (printers, windows), so that a program using only the
# rest links none of that layer.
function(vek_library_part target)
  cmake_parse_arguments(ARG "" "" "FILES;DEPS" ${ARGN})
  set(srcs "")
  foreach(file IN LISTS ARG_FILES)
    list(APPEND srcs ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY VEK_PART_SOURCES ${srcs})
  _vek_add_library(${target} "${srcs}" "${ARG_DEPS}")
endfunction()

function(_vek_add_library target srcs deps)
  add_library(${target} ${VEK_LIBRARY_KIND} ${srcs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${deps})
  vek_library_compile(${target})
  set_property(GLOBAL APPEND PROPERTY VEK_LIBRARIES ${target})
endfunction()

# vek_unity_apart(<file.cpp...>): the folder's files that call a library few
# programs need (cairo, CUPS, FreeType, the image codecs) compile outside the
# batches, each an object of its own. A program links a batch whole once it
# uses any of its code, so batched with the folder's common code these files
# would bring their libraries to every program using the folder.
function(vek_unity_apart)
  foreach(file IN LISTS ARGN)
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# vek_program(<name> <main.cpp> DEPS <libs...>)
function(vek_program name main)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${main})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  vek_program_compile(${name})
  set_property(GLOBAL APPEND PROPERTY VEK_PROGRAMS ${name})
endfunction()

# vek_tests(<target> DEPS <libs...> [UNIT_COST <s>] [INTEGRATION_COST <s>]
#           [INTEGRATION_SHARDS <n>])
# The folder's tests/*.cpp become one binary. Suites named *Integration are
# the integration tests; everything else is a unit test.
# A fresh clone has no ctest timing record, so ctest starts its tests in the
# order they were declared and a long binary that comes late stretches the
# whole run on many cores. UNIT_COST and INTEGRATION_COST give the seconds a
# run takes (the larger of the plain and the sanitizer build's, on 8 cores),
# so the long ones start first. INTEGRATION_SHARDS splits a binary whose
# integration tests mostly wait (programs pacing a plot, killed and started
# again) into n runs of every n-th test (gtest's sharding), which ctest runs
# side by side; each test makes its own root, so they do not meet.
function(vek_tests target)
  cmake_parse_arguments(ARG "" "UNIT_COST;INTEGRATION_COST;INTEGRATION_SHARDS" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "_main\\.cpp$")
  get_property(fixtures GLOBAL PROPERTY VEK_FIXTURE_SOURCES)
  if(fixtures)
    list(REMOVE_ITEM srcs ${fixtures})
  endif()
  if(NOT srcs)
    # A folder whose tests are still being written builds without them.
    message(STATUS "${target}: no tests yet in ${CMAKE_CURRENT_SOURCE_DIR}/tests")
    return()
  endif()
  set(tests_run unit integration)
  if(VEK_SANITIZE AND NOT VEK_SANITIZE_INTEGRATION)
    _vek_unit_sources(srcs)
    set(tests_run unit)
    if(NOT srcs)
      # Integration suites only: the binary stays, holding no test (other
      # folders name it), as its unit run held none before.
      set(srcs ${CMAKE_CURRENT_BINARY_DIR}/${target}_no_unit_tests.cpp)
      file(CONFIGURE OUTPUT ${srcs} CONTENT "// ${target} holds integration suites only.\n")
    endif()
  endif()
  add_executable(${target} ${srcs})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  vek_test_compile(${target})
  # No test opens a window on a developer's desktop, nor do the programs it
  # starts; the presenter's own tests ask for their private display. Nor
  # does a test take the suite root, run folder or display of the shell that
  # runs it: each sets up its own, and one it unsets must not be the caller's.
  set(caller_unset "VEK_RUNDIR=unset:;VEK_ROOT=unset:;DISPLAY=unset:")
  add_test(NAME ${target}.unit COMMAND ${target} --gtest_filter=-*Integration.*:*Integration/*)
  set_tests_properties(${target}.unit PROPERTIES LABELS unit ENVIRONMENT "VEK_PRESENT=off"
                       ENVIRONMENT_MODIFICATION "${caller_unset}")
  if(ARG_UNIT_COST)
    set_tests_properties(${target}.unit PROPERTIES COST ${ARG_UNIT_COST})
  endif()
  if("integration" IN_LIST tests_run)
    set(shards 1)
    if(ARG_INTEGRATION_SHARDS)
      set(shards ${ARG_INTEGRATION_SHARDS})
    endif()
    foreach(shard RANGE 1 ${shards})
      set(name ${target}.integration)
      set(environment "VEK_PRESENT=off")
      if(shards GREATER 1)
        set(name ${target}.integration.${shard})
        math(EXPR index "${shard} - 1")
        list(APPEND environment GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${index})
      endif()
      add_test(NAME ${name} COMMAND ${target} --gtest_filter=*Integration.*:*Integration/*)
      set_tests_properties(${name} PROPERTIES LABELS integration ENVIRONMENT "${environment}"
                           ENVIRONMENT_MODIFICATION "${caller_unset}")
      if(ARG_INTEGRATION_COST)
        set_tests_properties(${name} PROPERTIES COST ${ARG_INTEGRATION_COST})
      endif()
    endforeach()
  endif()
endfunction()

# The sanitizer build serves the sanitizer run, which is the unit label's
# (run-tests): its test binaries leave out the files that hold integration
# suites only, a fifth of the test code, which nothing there ever ran. With
# -DVEK_SANITIZE_INTEGRATION=ON they are compiled in and the integration label
# is registered, for running those suites under the sanitizers by hand.
option(VEK_SANITIZE_INTEGRATION "Compile the integration suites into the sanitizer build's test binaries" OFF)

# vek_integration_only(<var> <file>): whether every test the file defines
# belongs to a suite named *Integration. A test whose suite is not named on
# its macro's own line counts as a unit test, and so does a file without a
# test the check can read: a file is never left out on a guess.
function(vek_integration_only var src)
  file(STRINGS ${src} lines REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)[ \t]*\\(")
  set(only FALSE)
  if(lines)
    set(only TRUE)
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "^[ \t]*[A-Z_]+[ \t]*\\([ \t]*[A-Za-z0-9_]*Integration[ \t]*,")
        set(only FALSE)
        break()
      endif()
    endforeach()
  endif()
  set(${var} ${only} PARENT_SCOPE)
endfunction()

# _vek_unit_sources(<list var>): the files of the list that hold a unit test.
# A file left out is read again when it changes, so that a unit test added to
# it is compiled.
function(_vek_unit_sources var)
  set(kept "")
  foreach(src IN LISTS ${var})
    vek_integration_only(only ${src})
    if(only)
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${src})
    else()
      list(APPEND kept ${src})
    endif()
  endforeach()
  set(${var} ${kept} PARENT_SCOPE)
endfunction()

# vek_test_fixture(<target> <tests/file.cpp...> DEPS <libs...>)
# Test code the test binaries of several folders share (a debug monitor, a
# fake service): one library, compiled once and linked by each binary that
# uses it; the folder's own test binary links it too instead of compiling it.
function(vek_test_fixture target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  set(srcs "")
  foreach(src IN LISTS ARG_UNPARSED_ARGUMENTS)
    list(APPEND srcs ${CMAKE_CURRENT_SOURCE_DIR}/${src})
  endforeach()
  add_library(${target} ${VEK_LIBRARY_KIND} ${srcs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  target_compile_options(${target} PRIVATE ${VEK_TEST_COMPILE_OPTIONS})
  set_property(GLOBAL APPEND PROPERTY VEK_FIXTURE_SOURCES ${srcs})
endfunction()

# Libraries depend one way. vek_refuse_cycles(), called once every folder is
# in, walks the links between the suite's libraries and stops the configuration
# at the first cycle, naming the libraries on it; what two libraries share
# belongs in a library below both.
function(_vek_visit lib chain)
  get_property(done GLOBAL PROPERTY VEK_LIBRARIES_CHECKED)
  if(lib IN_LIST done)
    return()
  endif()
  if(lib IN_LIST chain)
    list(APPEND chain ${lib})
    list(JOIN chain " -> " text)
    message(FATAL_ERROR "libraries link in a cycle: ${text}")
  endif()
  list(APPEND chain ${lib})
  get_property(libs GLOBAL PROPERTY VEK_LIBRARIES)
  get_target_property(deps ${lib} LINK_LIBRARIES)
  foreach(dep IN LISTS deps)
    if(dep IN_LIST libs)
      _vek_visit(${dep} "${chain}")
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY VEK_LIBRARIES_CHECKED ${lib})
endfunction()

function(vek_refuse_cycles)
  get_property(libs GLOBAL PROPERTY VEK_LIBRARIES)
  foreach(lib IN LISTS libs)
    _vek_visit(${lib} "")
  endforeach()
endfunction()

# vek_unity_by_family(<target>): the target's files compile together by the
# word their names start with (win_*, msg_*, dlg_*, ...), a batch per family:
# a family's files share the using-directive of their namespace, and those of
# two families would make each other's names ambiguous in one batch.
function(vek_unity_by_family target)
  get_target_property(srcs ${target} SOURCES)
  foreach(src IN LISTS srcs)
    get_filename_component(name ${src} NAME_WE)
    string(REGEX REPLACE "_.*" "" family ${name})
    set_property(SOURCE ${src} PROPERTY UNITY_GROUP ${family})
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
endfunction()
