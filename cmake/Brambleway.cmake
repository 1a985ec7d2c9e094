# Shared build helpers: warnings, tests, benchmarks and fuzz targets.

option(BRAMBLEWAY_WERROR "Treat compiler warnings as errors" OFF)

function(brambleway_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
    -Wno-sign-conversion)
  if(BRAMBLEWAY_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# The Windows cross-build: GoogleTest from Debian's source package, built with the cross
# compiler, and every test program run under Wine in a prefix of this build's own.
if(WIN32 AND CMAKE_CROSSCOMPILING)
  set(BRAMBLEWAY_WINEPREFIX ${CMAKE_BINARY_DIR}/wine CACHE PATH "Wine prefix of the test runs")
  set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh ${BRAMBLEWAY_WINEPREFIX})
  # Windows finds a program's DLLs beside it: programs and DLLs share one folder. DLLs carry
  # their own names (Thornlet.dll, not libThornlet.dll).
  set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  set(CMAKE_SHARED_LIBRARY_PREFIX "")
  if(BRAMBLEWAY_TESTS)
    set(BRAMBLEWAY_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    # Defines GTest::gtest, GTest::gmock and their _main variants.
    add_subdirectory(${BRAMBLEWAY_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  endif()
endif()

# The window toolkit's backend for a check program: the headless one unless VCL_BACKEND names
# another (qt).
function(brambleway_link_vcl_backend target backend)
  if(NOT backend)
    set(backend headless)
  endif()
  target_link_libraries(${target} PRIVATE platform_vcl_${backend})
endfunction()

# brambleway_add_gtest(NAME SOURCES ... LIBS ... [LABELS label] [RESOURCE_LOCK name]
#                      [VCL_BACKEND qt])
# One GoogleTest executable; every test in it becomes a CTest test, and CTest runs them as
# separate processes in parallel. Tests that need a fixed port (such as the discovery port)
# name it in RESOURCE_LOCK so that CTest never runs two of them at once.
function(brambleway_add_gtest name)
  cmake_parse_arguments(ARG "" "LABELS;RESOURCE_LOCK;VCL_BACKEND" "SOURCES;LIBS" ${ARGN})
  if(NOT TARGET GTest::gtest)
    find_package(GTest REQUIRED)
  endif()
  include(GoogleTest)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  brambleway_link_vcl_backend(${name} "${ARG_VCL_BACKEND}")
  brambleway_warnings(${name})
  # The discovered tests' properties pass through a generated script that splits every list,
  # so each property here holds exactly one value: one label, one lock.
  set(label unit)
  if(ARG_LABELS)
    set(label ${ARG_LABELS})
  endif()
  set(properties LABELS ${label} TIMEOUT 300
    ENVIRONMENT BRAMBLEWAY_BROADCAST_ADDR=127.255.255.255)
  if(ARG_RESOURCE_LOCK)
    list(APPEND properties RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  # Under Wine the first listing also makes the prefix (scripts/wine-run.sh).
  set(discovery_timeout 60)
  if(CMAKE_CROSSCOMPILING)
    set(discovery_timeout 300)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT ${discovery_timeout}
    PROPERTIES ${properties})
endfunction()

# brambleway_add_benchmark(NAME SOURCES ... LIBS ...)
# A Google Benchmark executable, also registered as a short CTest run (label "bench").
function(brambleway_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  brambleway_link_vcl_backend(${name} "")
  add_test(NAME ${name} COMMAND ${name} --benchmark_min_time=0.05)
  set_tests_properties(${name} PROPERTIES LABELS bench TIMEOUT 600
    ENVIRONMENT "BRAMBLEWAY_BROADCAST_ADDR=127.255.255.255")
endfunction()

# brambleway_add_fuzzer(NAME SOURCES ... LIBS ... CORPUS dir)
# A libFuzzer target; its CTest run fuzzes briefly from the corpus kept in the tree.
# New inputs go to a scratch folder in the build tree, never into the source tree.
set(BRAMBLEWAY_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzz target runs under CTest")
function(brambleway_add_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  brambleway_link_vcl_backend(${name} "")
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(scratch ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  file(MAKE_DIRECTORY ${scratch})
  add_test(NAME ${name}
    COMMAND ${name} -max_total_time=${BRAMBLEWAY_FUZZ_SECONDS} -rss_limit_mb=2048 -timeout=10
            -print_final_stats=1 ${scratch} ${ARG_CORPUS})
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600)
endfunction()
