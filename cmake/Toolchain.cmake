# How the suite is compiled and linked: these choices decide most of the
# build's time and the size of its folders (every test binary links a dozen
# static libraries, so whatever each object carries is written again per
# binary).

# mold links the test binaries many times faster than ld; where it is not
# installed (or this compiler cannot use it) the default linker serves.
option(VEK_MOLD "Link with mold when it is installed" ON)
if(VEK_MOLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=mold VEK_HAVE_MOLD)
  if(VEK_HAVE_MOLD)
    add_link_options(-fuse-ld=mold)
  else()
    message(STATUS "mold not found: linking with the default linker")
  endif()
endif()

# Debug information is most of what a linked binary holds (the line tables,
# addresses and name tables of every library object it takes in): compressed,
# a test binary is near half as large. The debugger and the sanitizers'
# symbolizer read compressed sections. (A linker-made name index, which
# cannot be compressed, would make the binaries larger again.)
include(CheckLinkerFlag)
check_linker_flag(CXX -Wl,--compress-debug-sections=zlib VEK_HAVE_COMPRESSED_DEBUG)
if(VEK_HAVE_COMPRESSED_DEBUG)
  add_link_options(-Wl,--compress-debug-sections=zlib)
endif()

# A program records as needed only the shared libraries its code calls. The
# libraries' link lines name what each library needs, and a program takes in
# only the objects of a static library it uses: this keeps a library that a
# link line names but no linked object calls from being mapped at every start
# (each costs the loader and the kernel work before main).
add_link_options(-Wl,--as-needed)

set(VEK_LIBRARY_KIND STATIC)
if(VEK_SANITIZE)
  # Sanitizer reports need line tables only. -Og runs the tests well faster
  # than -O0 and keeps every frame of a stack trace; it compiles the
  # instrumented libraries in two thirds of the time -O1 takes (and as fast
  # as -O0). Asserts stay on.
  set(CMAKE_CXX_FLAGS_DEBUG "-Og -g1")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
  # The instrumented code is several times larger than the plain code, and
  # linked statically it would be written again into each of some 160 test
  # binaries and programs (6 GB): here each library is one shared object,
  # found through the build tree's run path.
  set(VEK_LIBRARY_KIND SHARED)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
else()
  # Full debug information, kept out of the objects: each object's variables
  # and types go to its .dwo once, and the linker copies only line tables
  # and addresses into each binary (the debugger reads the .dwo beside the
  # objects).
  add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-gsplit-dwarf>)
  # Optimised code keeps its variables and types in the debug information,
  # without the exact ranges where each value lives in which register: that
  # tracking took a tenth of the compile time of the optimised libraries.
  add_compile_options($<$<CONFIG:RelWithDebInfo,Release>:-fno-var-tracking-assignments>)
endif()

# Each library and test binary compiles its files together in batches: the
# headers they share (the standard library's, GoogleTest's, the platform's)
# are read once a batch instead of once a file. Names local to one file must
# then differ from those of the other files of its folder.
option(VEK_UNITY "Compile each folder's files together in batches" ON)
set(CMAKE_UNITY_BUILD ${VEK_UNITY})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
# Test batches are twice as large: most of a test batch's time goes to code
# for the templates its files instantiate (GoogleTest's assertions, the
# standard library's containers), emitted once a batch; two batches of eight
# compiled as one take a sixth less time.
set(VEK_TEST_UNITY_BATCH_SIZE 16)
if(VEK_UNITY)
  # In a batch every file but the batch's own is an included one, and g++
  # warns of each test fixture of an anonymous namespace as if a header
  # defined it.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()

# Test code is compiled unoptimised: it is two thirds of what the build
# compiles, the optimiser doubles its compile time, and its speed hardly
# counts (the code under test stays optimised and, in the sanitizer build,
# instrumented; so is the test code, at -O0).
set(VEK_TEST_COMPILE_OPTIONS -O0)

# Every test batch reads GoogleTest's and the standard library's headers,
# which take longer to parse than most batches' own code: they are parsed
# once into a precompiled header, which every test binary reuses (test
# binaries share their compile options, as a precompiled header needs).
option(VEK_TEST_PCH "Precompile the headers every test binary reads" ON)
set(VEK_TEST_PCH_HEADERS
    <gtest/gtest.h> <algorithm> <cstdint> <cstdio> <cstdlib> <cstring>
    <filesystem> <fstream> <functional> <map> <memory> <set> <sstream>
    <string> <thread> <vector>)

# vek_test_compile(<test binary>): the test options, and the shared
# precompiled header. The header is made by a program of its own that links
# nothing of the suite: were it made by the first test binary, every other
# test binary would wait for that one to be linked before compiling.
function(vek_test_compile target)
  target_compile_options(${target} PRIVATE ${VEK_TEST_COMPILE_OPTIONS})
  set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE ${VEK_TEST_UNITY_BATCH_SIZE})
  if(NOT VEK_TEST_PCH)
    return()
  endif()
  if(NOT TARGET vek_test_pch)
    add_executable(vek_test_pch ${PROJECT_SOURCE_DIR}/cmake/test_pch_main.cpp)
    target_include_directories(vek_test_pch PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(vek_test_pch PRIVATE GTest::gtest)
    target_compile_options(vek_test_pch PRIVATE ${VEK_TEST_COMPILE_OPTIONS})
    target_precompile_headers(vek_test_pch PRIVATE ${VEK_TEST_PCH_HEADERS})
    set_target_properties(vek_test_pch PROPERTIES UNITY_BUILD OFF)
  endif()
  target_precompile_headers(${target} REUSE_FROM vek_test_pch)
endfunction()

# The suite's own code reads the same standard and system headers in nearly
# every batch; parsed once into a precompiled header they save a library batch
# a fifth of its compile time, a program two fifths. A precompiled header
# serves only code compiled with its own options, so there are two:
# libraries (position-independent, without semantic interposition) and
# programs (benchmarks included). Each is made by a target of its own that
# links nothing, so no library waits for another to be built.
option(VEK_CODE_PCH "Precompile the headers the libraries and programs read most" ON)
set(VEK_CODE_PCH_HEADERS
    <algorithm> <array> <atomic> <cerrno> <cmath> <cstddef> <cstdint> <cstdio>
    <cstdlib> <cstring> <functional> <map> <memory> <mutex> <optional> <set>
    <string> <string_view> <thread> <unordered_map> <vector> <unistd.h>)

# vek_library_compile(<library>): the options every library of the suite is
# compiled with, and the libraries' precompiled header.
function(vek_library_compile target)
  # Position-independent, so that a shared object (the PDF maker library) can
  # carry its own copy of the suite's libraries. Programs and test binaries
  # are position-independent executables already (the compiler's default),
  # and keep their flags.
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  # No library function is ever interposed (they are linked into programs, or
  # into a shared object that exports only its own entry points): without
  # this, position-independent code keeps the compiler from inlining a
  # library's functions into their callers.
  target_compile_options(${target} PRIVATE -fno-semantic-interposition)
  if(NOT VEK_CODE_PCH)
    return()
  endif()
  if(NOT TARGET vek_library_pch)
    add_library(vek_library_pch ${VEK_LIBRARY_KIND} ${PROJECT_SOURCE_DIR}/cmake/pch_library.cpp)
    # A shared library defines its export macro for its own files; defined
    # in the header's making, it would refuse the header to every library.
    set_target_properties(vek_library_pch PROPERTIES POSITION_INDEPENDENT_CODE ON UNITY_BUILD OFF
                          DEFINE_SYMBOL "")
    target_compile_options(vek_library_pch PRIVATE -fno-semantic-interposition)
    target_precompile_headers(vek_library_pch PRIVATE ${VEK_CODE_PCH_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM vek_library_pch)
endfunction()

# vek_program_compile(<program>): the programs' precompiled header, for a
# program (or benchmark) of C++ compiled with the suite's usual options.
function(vek_program_compile target)
  if(NOT VEK_CODE_PCH)
    return()
  endif()
  if(NOT TARGET vek_program_pch)
    add_executable(vek_program_pch ${PROJECT_SOURCE_DIR}/cmake/pch_program_main.cpp)
    set_target_properties(vek_program_pch PROPERTIES UNITY_BUILD OFF)
    target_precompile_headers(vek_program_pch PRIVATE ${VEK_CODE_PCH_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM vek_program_pch)
endfunction()
