# The standard headers nearly every file reads: each target parses them once into a precompiled header
# instead of once per file (about a fifth of a file's compile time). GCC 12 then reports its known false
# out-of-bounds warnings from inside libstdc++'s inlined string copies (the precompiled system headers lose
# their system-header quiet), so those three warnings are off in these targets; the sanitizer suite checks
# memory accesses at run time.
set(BONK_PRECOMPILED_STD
  <algorithm> <array> <atomic> <chrono> <cmath> <condition_variable> <coroutine> <cstdint> <cstdio>
  <cstdlib> <cstring> <deque> <filesystem> <fstream> <functional> <limits> <list> <map> <memory> <mutex>
  <optional> <random> <set> <sstream> <string> <string_view> <thread> <unordered_map> <unordered_set>
  <utility> <variant> <vector>)

function(bonk_precompile target)
  target_precompile_headers(${target} PRIVATE ${ARGN})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
  endif()
endfunction()

# bonk_library(<target> DIRS <folder>... [EXCLUDE <regex>])
# A static library of every .cpp under the given folders (recursively). A layer that has no
# sources yet still yields a real library, so the targets above it link unchanged.
function(bonk_library target)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DIRS" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  if(NOT sources)
    set(empty "${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp")
    file(WRITE "${empty}" "// ${target} has no sources yet\n")
    set(sources "${empty}")
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
  bonk_precompile(${target} ${BONK_PRECOMPILED_STD})
endfunction()

# bonk_test(<target> DIRS <folder>... LIBS <lib>...)
# One GoogleTest executable per test folder; every TEST is registered with CTest.
function(bonk_test target)
  cmake_parse_arguments(ARG "" "" "DIRS;LIBS" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  bonk_precompile(${target} ${BONK_PRECOMPILED_STD} <gtest/gtest.h> <gmock/gmock.h>)
  if(NOT BONK_TEST_DEBUG_INFO)
    target_compile_options(${target} PRIVATE -g0)
  endif()
  target_compile_definitions(${target} PRIVATE
    BONK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    BONK_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "BONKAROO_ASSETS=${PROJECT_SOURCE_DIR}/assets")
endfunction()
