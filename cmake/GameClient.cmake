# Shared build rules for the project's own targets.

# Flags every target of ours gets (third-party code is built by its own rules).
function(gc_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -ffp-contract=off)
  if(GC_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # g++ 12 reports impossible overlaps inside std::string at -O2/-O3 (GCC bug 105329).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  target_compile_features(${target} PUBLIC cxx_std_20)
endfunction()

# Sanitizers apply to everything linked into a binary, so they are global.
if(GC_SANITIZE AND GC_TSAN)
  message(FATAL_ERROR "GC_SANITIZE and GC_TSAN cannot be combined")
endif()
if(GC_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
# UBSan stays out of the libFuzzer build: clang 14 miscompiles coroutines with coverage and
# UBSan together ("Cannot represent a difference across sections"). The asan preset and the
# replay drivers run the same targets under UBSan.
if(GC_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address)
endif()
if(GC_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Every test binary links most of the tree, and the sanitizer builds carry large check tables,
# so a build's tree is tens of gigabytes unless kept small: relative relocations packed
# (DT_RELR), debug sections compressed, and archives that point at their objects instead of
# holding a second copy.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" GC_HAVE_PACKED_RELOCS)
if(GC_HAVE_PACKED_RELOCS)
  add_link_options(-Wl,-z,pack-relative-relocs)
endif()
check_cxx_compiler_flag(-gz=zlib GC_HAVE_COMPRESSED_DEBUG)
if(GC_HAVE_COMPRESSED_DEBUG)
  add_compile_options(-gz=zlib)
  add_link_options(-gz=zlib)
endif()
foreach(lang C CXX)
  set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()

# Log groups that exist in this build (see core/logger.h).
add_compile_definitions(QV_LOG_INFO QV_LOG_WARNING QV_LOG_ERROR QV_LOG_EXCEPTION)
if(GC_LOG_DEBUG)
  add_compile_definitions(QV_LOG_DEBUG)
endif()

# gc_library(<name> [DEPS <public deps>...] [PRIVATE_DEPS <deps>...])
# Sources: src/**/*.cpp under the current folder; headers: include/.
function(gc_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/*.c)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                     PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  set_target_properties(${name} PROPERTIES GC_INTERNAL_INCLUDE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  gc_target_defaults(${name})
endfunction()

# gc_internal_headers(<target> <libs>...): the library's own tests and benchmarks reach the
# headers kept in its src/ (what is not part of its contract).
function(gc_internal_headers target)
  foreach(lib ${ARGN})
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${lib},GC_INTERNAL_INCLUDE>)
  endforeach()
endfunction()

# gc_test(<name> LIBS <libs>...): one test binary from *.cpp in the current folder.
# Each binary runs shuffled and twice, so class-wide state that a reset forgets fails.
function(gc_test name)
  cmake_parse_arguments(ARG "" "" "LIBS;LABELS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  gc_target_defaults(${name})
  add_test(NAME ${name} COMMAND ${name} --gtest_shuffle --gtest_repeat=2 --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS};unit" TIMEOUT 600
                       ENVIRONMENT "GC_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp")
endfunction()

function(gc_add_optional_subdirectory dir)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# Adds every immediate sub-folder that has a CMakeLists.txt, in name order.
function(gc_add_all_subdirectories)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# gc_bench(<name> LIBS <libs>...): one benchmark binary from *.cpp in the current folder.
function(gc_bench name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} bench_main)
  gc_target_defaults(${name})
endfunction()

# gc_fuzzer(<name> SOURCES <files>... LIBS <libs>... [CORPUS <dir>] [MAX_LEN <bytes>] [QUARANTINE_MB <mb>])
# The sources define LLVMFuzzerTestOneInput. In the "fuzz" preset (clang, GC_FUZZ) this is a
# libFuzzer binary that replays the corpus and then fuzzes for GC_FUZZ_SECONDS (CTest label
# "fuzz"); what it finds goes to <name>_found in the build tree, never into the seed folder. In
# the other builds it links a small driver that replays the corpus and a fixed number of seeded
# random mutations, so every CI run exercises the target under the sanitizers (label
# "fuzz-replay"). MAX_LEN caps libFuzzer's inputs (default 65536) and lets them reach the cap at
# once instead of growing the limit through the run (the resident set follows the limit, so a
# long run would creep until it got there); QUARANTINE_MB bounds ASan's quarantine of freed
# blocks (default 256 MB).
function(gc_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS;MAX_LEN;QUARANTINE_MB" "SOURCES;LIBS" ${ARGN})
  set(len_control)
  if(ARG_MAX_LEN)
    set(len_control -len_control=0)
  else()
    set(ARG_MAX_LEN 65536)
  endif()
  if(GC_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set(found ${CMAKE_CURRENT_BINARY_DIR}/${name}_found)
    file(MAKE_DIRECTORY ${found})
    set(args -max_total_time=${GC_FUZZ_SECONDS} -rss_limit_mb=2048 -max_len=${ARG_MAX_LEN} ${len_control}
             -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${name}- ${found})
    set(label fuzz)
    math(EXPR timeout "${GC_FUZZ_SECONDS} + 300")
  else()
    add_executable(${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/fuzz_driver.cpp)
    set(args --runs=20000)
    set(label fuzz-replay)
    set(timeout 900)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  gc_target_defaults(${name})
  if(ARG_CORPUS)
    list(APPEND args ${ARG_CORPUS})
  endif()
  add_test(NAME ${name} COMMAND ${name} ${args})
  set_tests_properties(${name} PROPERTIES LABELS ${label} TIMEOUT ${timeout})
  if(GC_FUZZ AND ARG_QUARANTINE_MB)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "ASAN_OPTIONS=quarantine_size_mb=${ARG_QUARANTINE_MB}")
  endif()
  if(NOT TARGET fuzz_targets)
    add_custom_target(fuzz_targets)
  endif()
  add_dependencies(fuzz_targets ${name})
endfunction()
