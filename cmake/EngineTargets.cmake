include(${CMAKE_CURRENT_LIST_DIR}/LibraryOrder.cmake)

# engine_library(<name> DIRS <dir>... [LINKS <target>...])
# One static library per subsystem folder; sources are every .cpp directly in the listed folders.
function(engine_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;LINKS" ${ARGN})
  engine_library_folders(${name} ${ARG_DIRS})
  set(sources "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS "${dir}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  set(scope PUBLIC)
  if(sources)
    add_library(${name} STATIC ${sources})
  else()
    # A subsystem whose sources have not landed yet still takes part in the link graph.
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} ${scope} ${ARG_LINKS})
  if(sources)
    engine_library_pch(${name})
  endif()
endfunction()

# The standard library's headers cost a library file more to parse than its own code. In the
# sanitizer build, the one CI runs, the first library precompiles the common ones and the others
# reuse its header (the compile options are the same for all); the other builds include only
# what each file names, so that they keep every file's includes honest.
function(engine_library_pch name)
  if(NOT SANITIZE)
    return()
  endif()
  target_compile_options(${name} PRIVATE -Winvalid-pch)
  get_property(owner GLOBAL PROPERTY ENGINE_LIBRARY_PCH_OWNER)
  if(owner)
    target_precompile_headers(${name} REUSE_FROM ${owner})
    return()
  endif()
  target_precompile_headers(${name} PRIVATE <algorithm> <array> <cmath> <cstdint> <cstdio> <cstdlib>
                            <cstring> <functional> <map> <memory> <string> <string_view> <utility> <vector>)
  set_property(GLOBAL PROPERTY ENGINE_LIBRARY_PCH_OWNER ${name})
endfunction()

# engine_tests(<name> DIR <dir> LINKS <target>... [SHARDS <n>] [COST <seconds>])
# One GoogleTest program per test folder. CTest runs the whole program as one process, or as
# <n> processes that each run every n-th case (GoogleTest's sharding) for the slow ones, so the
# program must pass as one process and two cores stay busy. COST is about how long the whole
# program runs: CTest starts the longest first. On failure only the failing cases are printed.
function(engine_tests name)
  cmake_parse_arguments(ARG "" "DIR;SHARDS;COST" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  engine_tests_batches(sources ${name} ${sources})
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} test_support GTest::gtest GTest::gmock)
  # One export macro for all: the shared precompiled header is valid only with the same macros.
  set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON DEFINE_SYMBOL ENGINE_TESTS_EXPORTS)
  # The test files themselves build unoptimised, which halves their compile time: GoogleTest's
  # assertions are costly to optimise and run once. The code under test keeps the build's level.
  if(SANITIZE)
    target_compile_options(${name} PRIVATE -O0)
  endif()
  engine_tests_pch(${name})
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  if(NOT ARG_COST)
    set(ARG_COST 1)
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  math(EXPR cost "${ARG_COST} / ${ARG_SHARDS} + 1")
  foreach(shard RANGE ${last})
    set(test ${name})
    if(ARG_SHARDS GREATER 1)
      set(test ${name}.${shard})
    endif()
    add_test(NAME ${test} COMMAND ${name} --gtest_brief=1 WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    # Mesa's software rasteriser draws on the calling thread: no worker threads of its own are
    # left running when the program ends, so that the leak check at exit is reliable.
    set(environment "LP_NUM_THREADS=0")
    # The sanitizer runtime guesses where a dynamically loaded library's thread-local block
    # starts from the words before it; when the block's address happens to fit its guess, the
    # leak check at exit reads a wrong range and crashes. Those blocks are reachable through
    # the thread's own block list, which the check scans anyway.
    list(APPEND environment "ASAN_OPTIONS=intercept_tls_get_addr=0")
    if(ARG_SHARDS GREATER 1)
      list(APPEND environment "GTEST_TOTAL_SHARDS=${ARG_SHARDS}" "GTEST_SHARD_INDEX=${shard}")
    endif()
    set_tests_properties(${test} PROPERTIES COST ${cost} TIMEOUT 900 ENVIRONMENT "${environment}")
  endforeach()
endfunction()

# GoogleTest's headers cost more to parse than most test files: the first test program
# precompiles them and the others reuse its header (the compile options are the same for all).
function(engine_tests_pch name)
  get_property(owner GLOBAL PROPERTY ENGINE_TESTS_PCH_OWNER)
  # A header the compiler refuses would silently cost the time again: say so.
  target_compile_options(${name} PRIVATE -Winvalid-pch)
  if(owner)
    target_precompile_headers(${name} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
    set_property(GLOBAL PROPERTY ENGINE_TESTS_PCH_OWNER ${name})
  endif()
endfunction()

# The test files of a program build in batches, each batch one translation unit that includes
# them in turn: the headers of the code under test and GoogleTest's templates are then compiled
# once a batch instead of once a file, which is most of a test file's compile time. The files
# stay in their order, and so do the tests in the program and in its shards. A folder's files
# share one anonymous namespace in a batch, so the names there must differ between the files of
# a folder; a file that cannot share has the source property SKIP_UNITY_BUILD_INCLUSION, set
# before engine_tests. ENGINE_TESTS_UNITY_BATCH=0 builds every file on its own.
set(ENGINE_TESTS_UNITY_BATCH 8 CACHE STRING "Test files compiled as one unit (0: each on its own)")
function(engine_tests_batches out name)
  if(NOT ENGINE_TESTS_UNITY_BATCH GREATER 0)
    set(${out} ${ARGN} PARENT_SCOPE)
    return()
  endif()
  set(result "")
  set(batch "")
  set(count 0)
  set(index 0)
  foreach(file IN LISTS ARGN)
    get_source_file_property(alone ${file} SKIP_UNITY_BUILD_INCLUSION)
    if(alone)
      engine_tests_end_batch()
      list(APPEND result ${file})
      continue()
    endif()
    string(APPEND batch "#include \"${file}\"\n")
    math(EXPR count "${count} + 1")
    if(count EQUAL ENGINE_TESTS_UNITY_BATCH)
      engine_tests_end_batch()
    endif()
  endforeach()
  engine_tests_end_batch()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Writes the batch gathered so far, if any, as the next unit of engine_tests_batches. The file is
# written only when it changes, so that a new configure rebuilds nothing.
macro(engine_tests_end_batch)
  if(count GREATER 0)
    set(unit ${CMAKE_CURRENT_BINARY_DIR}/${name}.batches/batch_${index}.cpp)
    file(CONFIGURE OUTPUT ${unit} CONTENT "${batch}" @ONLY)
    list(APPEND result ${unit})
    set(batch "")
    set(count 0)
    math(EXPR index "${index} + 1")
  endif()
endmacro()
