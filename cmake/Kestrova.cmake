# Shared build settings and helpers for every Kestrova target.

add_library(kestrova_options INTERFACE)
# -Wshadow=local is GCC's; clang (the fuzz build) knows only the plain -Wshadow.
target_compile_options(kestrova_options INTERFACE -Wall -Wextra -Wpedantic $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>
  -Wno-unused-parameter)
if(KESTROVA_WERROR)
  target_compile_options(kestrova_options INTERFACE -Werror)
endif()
if(KESTROVA_SANITIZE)
  # -O1 as the sanitizers' own documentation advises: unoptimised, a headless level runs a dozen
  # times slower, and the suite plays every level.
  target_compile_options(kestrova_options INTERFACE -O1 -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(kestrova_options INTERFACE -fsanitize=address,undefined)
endif()
# libFuzzer builds (clang): every target gets the coverage the fuzzer steers by; the harnesses
# link the fuzzer's own main (tests/fuzz/fuzz.cmake).
option(KESTROVA_FUZZ "Build the libFuzzer harnesses of tests/fuzz (clang only)" OFF)
if(KESTROVA_FUZZ)
  target_compile_options(kestrova_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
target_include_directories(kestrova_options INTERFACE ${CMAKE_SOURCE_DIR}/src)

# kestrova_tests(<folder> DEPS <targets...>)
# One test executable per folder of tests/, every test labelled with the folder name.
function(kestrova_tests folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${folder} ${sources})
  target_link_libraries(test_${folder} PRIVATE kestrova_options kestrova_testsupport ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(test_${folder}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${folder} ENVIRONMENT "KESTROVA_FIXTURES=${CMAKE_CURRENT_SOURCE_DIR}/fixtures;KESTROVA_DATA=${CMAKE_SOURCE_DIR}/data;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp"
    TEST_PREFIX "${folder}.")
endfunction()
