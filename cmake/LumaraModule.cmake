# lumara_module(NAME SOURCES ... [DEPS ...] [QT])
# A static library for one module under src/. Headers are included as "<module>/<file>.h"
# from src/, so every module sees the others by their folder names.
function(lumara_module name)
  cmake_parse_arguments(M "QT" "" "SOURCES;DEPS" ${ARGN})
  if(NOT M_SOURCES)
    message(STATUS "${name}: no sources yet")
    return()
  endif()
  add_library(${name} STATIC ${M_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${LUMARA_WARNINGS})
  target_link_libraries(${name} PUBLIC ${M_DEPS})
  if(M_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  endif()
endfunction()

# lumara_test(NAME SOURCES ... [DEPS ...] [LABELS ...] [QT])
# A GoogleTest executable registered with CTest; each TEST is its own CTest case.
function(lumara_test name)
  cmake_parse_arguments(T "QT" "" "SOURCES;DEPS;LABELS" ${ARGN})
  if(NOT T_SOURCES)
    message(STATUS "${name}: no test sources yet")
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_compile_options(${name} PRIVATE ${LUMARA_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(T_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  endif()
  include(GoogleTest)
  # An empty LABELS value would swallow the next property name, so add it only when given.
  # The environment (QT_QPA_PLATFORM, LSAN_OPTIONS) comes from scripts/test.sh; the source
  # folder is compiled in, so a test finds its fixtures however it is started.
  target_compile_definitions(${name} PRIVATE LUMARA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set(props)
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    PROPERTIES ${props}
    DISCOVERY_TIMEOUT 60)
endfunction()

# lumara_bench(NAME SOURCES ... [DEPS ...]): a Google Benchmark executable under bench/.
function(lumara_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_compile_options(${name} PRIVATE ${LUMARA_WARNINGS})
  target_link_libraries(${name} PRIVATE ${B_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# lumara_fuzz(TARGET DEPS ...): fuzz/TARGET.cpp as the libFuzzer executable fuzz_TARGET.
# The same file is replayed over fuzz/corpus/TARGET by the test suite (see tests/support/corpus.h).
function(lumara_fuzz target)
  cmake_parse_arguments(F "" "" "DEPS" ${ARGN})
  add_executable(fuzz_${target} ${PROJECT_SOURCE_DIR}/fuzz/${target}.cpp)
  target_include_directories(fuzz_${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(fuzz_${target} PRIVATE ${F_DEPS})
  target_link_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
endfunction()
