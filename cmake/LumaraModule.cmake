# The module order. LUMARA_MODULES (root CMakeLists.txt) names every folder under src/ that has a
# CMakeLists.txt, lowest layer first. lumara_modules_add() adds them in that order, so when a
# module's folder is read, every module it may link has been declared; a link to a module that is
# declared later, or to Qt from a folder that must stay Qt-free, stops configure.

# A Qt folder: a `qt` folder anywhere, the widget library's view folders (components, widgets,
# colour tools, the logo and the window chrome), and the executable. Only these may
# declare QT modules or link Qt; the rest of the tree builds and tests without a display.
function(lumara_is_qt_folder folder out)
  if(folder MATCHES "(^|/)qt$" OR folder MATCHES "^ui/(components|widgets|color|logo|chrome)$" OR folder STREQUAL "app")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Reads LUMARA_MODULES, checks it against the folders under src/, learns which library each
# folder declares (so a link to one declared later is told from an outside library), then adds
# the folders in order. Qt folders are checked but not added when LUMARA_BUILD_UI is off.
macro(lumara_modules_add)
  set(_lm_src ${PROJECT_SOURCE_DIR}/src)
  file(GLOB_RECURSE _lm_lists CONFIGURE_DEPENDS RELATIVE ${_lm_src} ${_lm_src}/*/CMakeLists.txt)
  foreach(_lm_list IN LISTS _lm_lists)
    get_filename_component(_lm_dir ${_lm_list} DIRECTORY)
    if(NOT _lm_dir IN_LIST LUMARA_MODULES)
      message(FATAL_ERROR "src/${_lm_dir} has a CMakeLists.txt but is not in LUMARA_MODULES; "
                          "add it after the modules it links")
    endif()
  endforeach()
  set(LUMARA_KNOWN_MODULES)
  foreach(_lm_dir IN LISTS LUMARA_MODULES)
    if(NOT EXISTS ${_lm_src}/${_lm_dir}/CMakeLists.txt)
      message(FATAL_ERROR "LUMARA_MODULES names module ${_lm_dir}, but src/${_lm_dir}/CMakeLists.txt "
                          "does not exist")
    endif()
    file(STRINGS ${_lm_src}/${_lm_dir}/CMakeLists.txt _lm_decls REGEX "^[ \t]*lumara_module[ \t]*\\(")
    foreach(_lm_decl IN LISTS _lm_decls)
      string(REGEX REPLACE "^[ \t]*lumara_module[ \t]*\\([ \t]*([A-Za-z0-9_]+).*$" "\\1" _lm_name "${_lm_decl}")
      list(APPEND LUMARA_KNOWN_MODULES ${_lm_name})
      set(LUMARA_MODULE_FOLDER_${_lm_name} ${_lm_dir})
    endforeach()
  endforeach()
  foreach(_lm_dir IN LISTS LUMARA_MODULES)
    lumara_is_qt_folder(${_lm_dir} _lm_qt)
    if(_lm_qt AND NOT LUMARA_BUILD_UI)
      continue()
    endif()
    add_subdirectory(src/${_lm_dir})
  endforeach()
endmacro()

# Precompiled headers (GCC) for the Qt views, the tests and the benchmarks. Each kind of target
# shares one set of outside headers, compiled once by a holder target with the kind's flags and
# reused by every target of the kind (REUSE_FROM): GoogleTest, Google Benchmark, Qt's widget
# headers and nlohmann JSON (which the adjustment records bring into nearly every file) were
# parsed again in each translation unit. The core libraries go without: their files spend their
# time in code generation, and a header of their own saved them too little to measure. Only outside
# headers go in, so a change to the program's own headers never rebuilds them. GCC takes a
# precompiled header only when the flags that shape it match (-fPIC against -fPIE, the -O level,
# the sanitizers, a macro its headers test), hence a kind per set of flags; a target that would not
# match stops the -Werror build (-Winvalid-pch) instead of parsing the headers again unseen: a macro
# the holder defines must be defined alike in every user. Qt Test stays out of the holders and
# their headers, as it defines QT_TESTCASE_SOURCEDIR as each test's own folder.
option(LUMARA_PCH "Precompile the outside headers each kind of target shares (GCC)" ON)
set(LUMARA_PCH_STD <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib>
    <cstring> <filesystem> <fstream> <functional> <limits> <map> <memory> <mutex> <optional> <set> <span>
    <sstream> <string> <string_view> <thread> <unordered_map> <utility> <variant> <vector>
    <nlohmann/json.hpp>)
set(LUMARA_PCH_QT <QApplication> <QAbstractButton> <QEvent> <QHBoxLayout> <QImage> <QKeyEvent> <QLabel>
    <QLineEdit> <QMenu> <QMouseEvent> <QPainter> <QPainterPath> <QPointer> <QPushButton> <QScrollArea>
    <QString> <QTimer> <QVBoxLayout> <QWidget>)
set(LUMARA_PCH_HOLDER_SOURCE ${CMAKE_CURRENT_LIST_DIR}/pch_holder.cpp)

# Whether a target that links DEPS links Qt, directly or through a Qt module: Qt's targets add
# -fPIC to an executable, so its precompiled header must have been made with Qt's flags too.
function(lumara_links_qt out)
  get_property(qt_modules GLOBAL PROPERTY LUMARA_QT_MODULES)
  set(${out} FALSE PARENT_SCOPE)
  foreach(dep IN LISTS ARGN)
    if(dep MATCHES "^Qt[0-9]*::" OR dep IN_LIST qt_modules)
      set(${out} TRUE PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# lumara_use_pch(TARGET KIND): TARGET reuses the precompiled header of KIND (qt_view, test,
# qt_test, bench, qt_bench), whose holder is made on first use with the flags of that kind.
function(lumara_use_pch target kind)
  if(NOT LUMARA_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  set(holder lumara_pch_${kind})
  if(NOT TARGET ${holder})
    set(headers ${LUMARA_PCH_STD})
    if(kind STREQUAL "qt_view")
      add_library(${holder} STATIC ${LUMARA_PCH_HOLDER_SOURCE})
      target_link_libraries(${holder} PRIVATE nlohmann_json::nlohmann_json Qt6::Widgets Qt6::Gui Qt6::Core)
      list(APPEND headers ${LUMARA_PCH_QT})
    else()
      add_executable(${holder} ${LUMARA_PCH_HOLDER_SOURCE})
      target_link_libraries(${holder} PRIVATE nlohmann_json::nlohmann_json)
      lumara_sanitized_harness_opt(${holder})
      if(kind MATCHES "test$")
        target_link_libraries(${holder} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
        target_compile_definitions(${holder} PRIVATE LUMARA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
        list(APPEND headers <gtest/gtest.h>)
      else()
        target_link_libraries(${holder} PRIVATE benchmark::benchmark benchmark::benchmark_main)
        list(APPEND headers <benchmark/benchmark.h>)
      endif()
      if(kind MATCHES "^qt_")
        target_link_libraries(${holder} PRIVATE Qt6::Widgets Qt6::Gui Qt6::Core)
        list(APPEND headers ${LUMARA_PCH_QT})
      endif()
    endif()
    target_compile_options(${holder} PRIVATE ${LUMARA_WARNINGS} -pthread)
    target_precompile_headers(${holder} PRIVATE ${headers})
  endif()
  # The pkg-config flags of some outside libraries bring -pthread (_REENTRANT) into the targets
  # that link them; with it on every user and holder, all of a kind share one header.
  target_compile_options(${target} PRIVATE -pthread)
  target_precompile_headers(${target} REUSE_FROM ${holder})
endfunction()

# A build may compile each library's sources in unity batches of LUMARA_MODULE_BATCH files.
# scripts/test.sh does so in both of its builds: in the clang compile of the fuzz targets, at -O0,
# parsing the same headers again was most of the time; in the sanitizer build at -O2 it still
# takes two fifths off a library's compile time (the raster engine's 530 s of compiles became
# 290 s: the same headers parsed, instrumented and their inline functions made once per batch
# instead of once per file). Off by default, so a developer's build still compiles each file on
# its own and shows an include a file lacks that a file before it in a batch brings. A library's
# files then share a translation unit: a helper one file defines at file scope or in its
# anonymous namespace must not be defined again by another file of the same library (share it in
# a header, or name it for its file), nor two files' using-directives make one name ambiguous,
# nor a Qt library's names take Qt's keyword macros (`slots`, `signals`, `emit`); a file that
# cannot keep to that says so with SKIP_UNITY_BUILD_INCLUSION in its library's CMakeLists.txt.
set(LUMARA_MODULE_BATCH 0 CACHE STRING "Library sources compiled as one unity file (0: each on its own)")

# lumara_module(NAME SOURCES ... [DEPS ...] [QT])
# A static library for one module under src/. Headers are included as "<module>/<file>.h"
# from src/, so every module sees the others by their folder names.
# DEPS may name modules declared before this one, imported targets (with "::") and library
# files (full paths); QT (AUTOMOC, and linking Qt) is for Qt folders only.
function(lumara_module name)
  cmake_parse_arguments(M "QT" "" "SOURCES;DEPS" ${ARGN})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT M_SOURCES)
    message(FATAL_ERROR "module ${name} (src/${folder}) has no sources")
  endif()
  lumara_is_qt_folder(${folder} qt_folder)
  if(M_QT AND NOT qt_folder)
    message(FATAL_ERROR "module ${name} (src/${folder}) asks for QT, but src/${folder} is a Qt-free "
                        "folder; Qt code lives in a qt/ folder or the ui view folders")
  endif()
  get_property(qt_modules GLOBAL PROPERTY LUMARA_QT_MODULES)
  foreach(dep IN LISTS M_DEPS)
    if(dep IN_LIST LUMARA_KNOWN_MODULES)
      if(NOT TARGET ${dep})
        message(FATAL_ERROR "module ${name} (src/${folder}) links ${dep}, which "
                            "src/${LUMARA_MODULE_FOLDER_${dep}} declares later in LUMARA_MODULES")
      endif()
      if(NOT M_QT AND dep IN_LIST qt_modules)
        message(FATAL_ERROR "module ${name} (src/${folder}) is Qt-free but links the Qt module ${dep}")
      endif()
    elseif(dep MATCHES "^Qt[0-9]*::")
      if(NOT M_QT)
        message(FATAL_ERROR "module ${name} (src/${folder}) is Qt-free but links ${dep}")
      endif()
    elseif(dep MATCHES "^[A-Za-z0-9_]+$" AND NOT dep STREQUAL "${CMAKE_DL_LIBS}")
      message(FATAL_ERROR "module ${name} (src/${folder}) links ${dep}, which is neither a module "
                          "in LUMARA_MODULES nor an imported target")
    endif()
  endforeach()
  add_library(${name} STATIC ${M_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${LUMARA_WARNINGS})
  if(LUMARA_MODULE_BATCH GREATER 0)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${LUMARA_MODULE_BATCH})
    # As in a test's batches (lumara_test_batches): GCC takes a batched file for a header that
    # several translation units share, and warns of a class whose member's type is in the file's
    # anonymous namespace, though the file is in one translation unit only.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  target_link_libraries(${name} PUBLIC ${M_DEPS})
  if(M_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
    set_property(GLOBAL APPEND PROPERTY LUMARA_QT_MODULES ${name})
    # The views' header is made with Qt Widgets' macros (QT_WIDGETS_LIB), which a module on Qt
    # Core alone lacks; such a module goes without.
    set(widgets FALSE)
    foreach(dep IN LISTS M_DEPS)
      if(dep STREQUAL "Qt6::Widgets" OR dep IN_LIST qt_modules)
        set(widgets TRUE)
      endif()
    endforeach()
    if(widgets)
      lumara_use_pch(${name} qt_view)
    endif()
  endif()
endfunction()

# In a sanitizer build, a test's or benchmark's own sources compile at -O1: optimising their many
# test bodies under both sanitizers at -O2 took more than half of the build's time, and they only
# drive the libraries, which keep the build's own level. A Release benchmark build is untouched.
function(lumara_sanitized_harness_opt name)
  if(LUMARA_SANITIZE)
    target_compile_options(${name} PRIVATE -O1)
  endif()
endfunction()

# A test executable's sources compile in batches of LUMARA_TEST_BATCH files, each batch one unity
# file: compiled one by one, every file paid again for GoogleTest and for instrumenting the same
# library headers under both sanitizers. The files of a batch share one translation unit, so each
# test file keeps its own names in a namespace named after the file (docs/dev.md), where another
# file's helper of the same name, or its using-directives, cannot reach them; a test whose files
# still clash says UNBATCHED, and compiles each file on its own.
set(LUMARA_TEST_BATCH 8 CACHE STRING "Test sources compiled as one unity file (0: each on its own)")
function(lumara_test_batches name unbatched sources)
  list(LENGTH sources count)
  if(LUMARA_TEST_BATCH GREATER 0 AND count GREATER 1 AND NOT unbatched)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${LUMARA_TEST_BATCH})
    # GCC takes a file the batch includes for a header that several translation units share, and
    # warns that a test's class based on a fixture in an anonymous namespace could differ
    # between them; a batched file is in one translation unit only.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# lumara_test(NAME SOURCES ... [DEPS ...] [LABELS ...] [QT] [UNBATCHED])
# A GoogleTest executable registered with CTest; each TEST is its own CTest case.
function(lumara_test name)
  cmake_parse_arguments(T "QT;UNBATCHED" "" "SOURCES;DEPS;LABELS" ${ARGN})
  if(NOT T_SOURCES)
    message(FATAL_ERROR "test ${name} (${CMAKE_CURRENT_SOURCE_DIR}) has no sources")
  endif()
  add_executable(${name} ${T_SOURCES})
  target_compile_options(${name} PRIVATE ${LUMARA_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  lumara_sanitized_harness_opt(${name})
  lumara_test_batches(${name} ${T_UNBATCHED} "${T_SOURCES}")
  if(T_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  endif()
  lumara_links_qt(qt ${T_DEPS})
  if(qt OR T_QT)
    lumara_use_pch(${name} qt_test)
  else()
    lumara_use_pch(${name} test)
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
  lumara_sanitized_harness_opt(${name})
  lumara_links_qt(qt ${B_DEPS})
  if(qt)
    lumara_use_pch(${name} qt_bench)
  else()
    lumara_use_pch(${name} bench)
  endif()
  # bench_targets builds every benchmark, in or out of the default build (LUMARA_BENCH_IN_ALL).
  if(NOT TARGET bench_targets)
    add_custom_target(bench_targets)
  endif()
  add_dependencies(bench_targets ${name})
endfunction()

# lumara_fuzz(TARGET DEPS ...): fuzz/TARGET.cpp as the libFuzzer executable fuzz_TARGET.
# The same file is replayed over fuzz/corpus/TARGET by the test suite (see tests/support/corpus.h).
function(lumara_fuzz target)
  cmake_parse_arguments(F "" "" "DEPS" ${ARGN})
  add_executable(fuzz_${target} ${PROJECT_SOURCE_DIR}/fuzz/${target}.cpp)
  target_include_directories(fuzz_${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(fuzz_${target} PRIVATE ${F_DEPS})
  target_link_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
  # fuzz_targets builds every fuzz target and only what they link (scripts/test.sh), not the
  # editor's libraries, which no target links.
  if(NOT TARGET fuzz_targets)
    add_custom_target(fuzz_targets)
  endif()
  add_dependencies(fuzz_targets fuzz_${target})
endfunction()
