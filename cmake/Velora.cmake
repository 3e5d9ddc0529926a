# Shared build settings and the helpers every folder uses.

include(${CMAKE_CURRENT_LIST_DIR}/VeloraCompiler.cmake)

add_compile_options(-Wall -Wextra ${VLR_ARITHMETIC_FLAGS})
add_compile_definitions(${VLR_UNITY_ID_FALLBACK})

if(VLR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The coverage build counts every region and every leaf condition of the
# program and the tests. Its counters slow the drawing and the race loops,
# so each case's time limit, and the end-to-end runs' own deadline
# (VLR_COVERAGE_BUILD), grow by VLR_TEST_TIME_SCALE.
set(VLR_TEST_TIME_SCALE 1)
if(VLR_COVERAGE)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VLR_COVERAGE needs clang (scripts/coverage.sh configures clang-19)")
  endif()
  if(VLR_SANITIZE OR VLR_TSAN)
    message(FATAL_ERROR "VLR_COVERAGE and the sanitizer builds exclude each other")
  endif()
  add_compile_options(-fprofile-instr-generate -fcoverage-mapping)
  # Which conditions of a compound test are shown deciding it: clang 18 and
  # later count the test vectors each decision is evaluated with.
  if(CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 18)
    add_compile_options(-fcoverage-mcdc)
  endif()
  add_link_options(-fprofile-instr-generate)
  add_compile_definitions(VLR_COVERAGE_BUILD=1)
  set(VLR_TEST_TIME_SCALE 4)
endif()

if(VLR_TSAN)
  if(VLR_SANITIZE)
    message(FATAL_ERROR "VLR_TSAN and VLR_SANITIZE exclude each other")
  endif()
  add_link_options(-fsanitize=thread)
endif()

# The thread-sanitizer build instruments the folders whose code runs on more
# than one thread (the host and its audio thread, the drawing layer's
# workers, sound, the installation's readers the audio thread streams
# through, the frontend session and the runtime's shared logs) and the tests.
# The race modules run on the game thread alone: they compile as in the main
# build, so the compiler cache answers for them and the build costs half.
# Accesses in the others go unseen and raise no false report, as every
# lock the program takes is a pthread call the sanitizer intercepts.
set(VLR_TSAN_LIBRARIES bridge runtime vlr_install audio input metal d3d9 mac app
    frontend race race_core network)
set(VLR_TSAN_FLAGS -fsanitize=thread -fno-omit-frame-pointer -g1)

vlr_use_ccache(${CMAKE_SOURCE_DIR})
vlr_use_lld()

set_property(GLOBAL PROPERTY VLR_LIBRARIES "")

# Unity builds: a target's sources compile in batches of VLR_UNITY_BATCH
# files, one compiler run a batch. Most of a unit's cost is the headers it
# parses and the inline code it instantiates, which a batch does once for
# all its files: a third of the processor time. A file whose file-local
# names (an anonymous namespace's, a static's, a macro) clash with another
# file's of its target is marked apart with vlr_unity_apart() in its
# folder's CMakeLists.txt and compiles alone. Every file not apart must get
# on with every other file of its target, not only with those of its
# batch today: a new file shifts the batches that follow it.
# A test or benchmark file needs no such mark: it keeps everything after its
# includes in namespace { namespace VLR_UNITY_ID { ... } }, which the batch
# names anew for each file (a file compiled alone gets vlr_file_local), and
# #undefs its macros at its end. A library source may keep its file-local
# names so too; its functions outside that namespace open it with a
# block-scope using-directive, which reaches no other file of the batch.
# -DVLR_UNITY=OFF compiles every file alone, as a check that a file still
# builds by itself. The rules in full: unity-batches.md beside this file.
option(VLR_UNITY "Compile each target's sources in unity batches" ON)
# Sixteen files a batch rather than eight: a fifth less processor time in
# the folders that batch (the library folders and most test folders), where
# a cold build on two processors is bound by the processor time alone.
set(VLR_UNITY_BATCH 16 CACHE STRING "Source files in one unity batch")

# vlr_unity_target(<target>)
function(vlr_unity_target target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${VLR_UNITY} UNITY_BUILD_BATCH_SIZE ${VLR_UNITY_BATCH}
                        UNITY_BUILD_UNIQUE_ID VLR_UNITY_ID)
endfunction()

# vlr_unity_apart(<files>...)
# Files of the current folder that compile alone, outside every batch.
function(vlr_unity_apart)
  foreach(_f IN LISTS ARGN)
    if(NOT IS_ABSOLUTE ${_f})
      set(_f ${CMAKE_CURRENT_SOURCE_DIR}/${_f})
    endif()
    if(NOT EXISTS ${_f})
      message(FATAL_ERROR "vlr_unity_apart: ${_f} does not exist")
    endif()
    set_source_files_properties(${_f} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# vlr_add_library(<name> [DEPS <targets>...])
# One library per folder, from every source file in that folder; new files
# join on the next configure (CONFIGURE_DEPENDS). The libraries are object
# libraries and every executable takes all their objects: file-static
# registrations (image copies and bindings, translation sets) can never be
# dropped by the linker, and no object is linked twice.
function(vlr_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  # The program's entry point belongs to the executable, not the library.
  list(FILTER _srcs EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name} OBJECT ${_srcs})
  vlr_unity_target(${name})
  if(VLR_TSAN AND name IN_LIST VLR_TSAN_LIBRARIES)
    target_compile_options(${name} PRIVATE ${VLR_TSAN_FLAGS})
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY VLR_LIBRARIES ${name})
endfunction()

function(vlr_link_all target)
  get_property(_libs GLOBAL PROPERTY VLR_LIBRARIES)
  target_link_libraries(${target} PRIVATE ${_libs})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()

function(vlr_add_executable name)
  add_executable(${name} ${ARGN})
  vlr_link_all(${name})
endfunction()

# The test cases' own code (not the program they test, nor the support
# library) is compiled for compile speed: optimising the expanded assertions
# costs a third of the test code's compile time, which is most of the build,
# and the suite runs no slower for it. The arithmetic flags stay. Tests of
# code that the program compiles inline into its callers (the x87 helpers)
# pass OPTIMISED, so they check that code as the program's own flags make it.
set(VLR_TEST_CODE_FLAGS -Og)

# vlr_add_tests(<name> [OPTIMISED] [PATTERNS <globs>...] [SOURCES <files>...]
#               [LABELS <labels>...] [TIMEOUT <seconds>] [COST <cost>])
# One test executable from every *.cpp in the current tests folder plus the
# shared support code; each test case runs in its own process under CTest,
# which keeps process-wide state from leaking between cases. COST orders a
# run that has no timings of an earlier one (a fresh build folder, as CI's):
# CTest starts the costliest cases first, so that a case of minutes does not
# start last and run on alone.
function(vlr_add_tests name)
  cmake_parse_arguments(ARG "OPTIMISED" "TIMEOUT;COST" "LABELS;SOURCES;PATTERNS" ${ARGN})
  if(ARG_SOURCES)
    set(_srcs ${ARG_SOURCES})
  elseif(ARG_PATTERNS)
    set(_srcs "")
    foreach(_p IN LISTS ARG_PATTERNS)
      file(GLOB _m CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${_p})
      list(APPEND _srcs ${_m})
    endforeach()
    list(REMOVE_DUPLICATES _srcs)
  else()
    file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  vlr_unity_target(${name})
  vlr_link_all(${name})
  target_link_libraries(${name} PRIVATE vlr_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  if(VLR_TSAN)
    target_compile_options(${name} PRIVATE ${VLR_TSAN_FLAGS})
  endif()
  # The shared precompiled headers carry the test code's flags, so an
  # optimised executable parses its headers itself.
  if(NOT ARG_OPTIMISED)
    target_compile_options(${name} PRIVATE ${VLR_TEST_CODE_FLAGS})
    target_precompile_headers(${name} REUSE_FROM vlr_test_pch)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * ${VLR_TEST_TIME_SCALE}")
  # The test environment (headless SDL drivers, source and build folders)
  # is set by the support library itself, so it also holds when a test
  # binary is run by hand.
  set(_props TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT VLR_MAC_RENDER_SCALE=1)
  if(ARG_LABELS)
    list(APPEND _props LABELS "${ARG_LABELS}")
  endif()
  if(ARG_COST)
    list(APPEND _props COST ${ARG_COST})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${_props})
endfunction()

# Runs the cases of `target` whose suites the files matching the GLOBS
# define once more with every fresh guest heap block (the module's heap and
# the fixtures' allocation stand-ins) filled with a pattern instead of
# zeros: a byte a routine leaves unwritten in a block it was given then
# shows, where a zeroed block would hide it. A file that includes another
# test file (a set's cases run over another set) lends it its suites, under
# the fixture names its #defines give. The suites are read when the build
# is configured. The suffix says which run failed.
function(vlr_fresh_blocks_run target)
  if(NOT TARGET ${target})
    return()
  endif()
  file(GLOB _sources ${ARGN})
  set(_suites "")
  foreach(_source IN LISTS _sources)
    get_filename_component(_dir ${_source} DIRECTORY)
    set(_files ${_source})
    file(STRINGS ${_source} _included REGEX "^#include \"[^\"]*_test\\.cpp\"")
    foreach(_line IN LISTS _included)
      string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" _file "${_line}")
      list(APPEND _files ${_dir}/${_file})
    endforeach()
    file(STRINGS ${_source} _renames REGEX "^#define [A-Za-z0-9_]+ [A-Za-z0-9_]+$")
    foreach(_file IN LISTS _files)
      file(STRINGS ${_file} _tests REGEX "^TEST(_F)?\\([A-Za-z0-9_]+,")
      foreach(_test IN LISTS _tests)
        string(REGEX REPLACE "^TEST(_F)?\\(([A-Za-z0-9_]+),.*" "\\2" _suite "${_test}")
        foreach(_rename IN LISTS _renames)
          string(REGEX REPLACE "^#define ([A-Za-z0-9_]+) ([A-Za-z0-9_]+)$" "\\1;\\2" _pair "${_rename}")
          list(GET _pair 0 _from)
          list(GET _pair 1 _to)
          if(_suite STREQUAL _from)
            set(_suite ${_to})
          endif()
        endforeach()
        list(APPEND _suites "${_suite}.*")
      endforeach()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES _suites)
  list(JOIN _suites ":" _filter)
  math(EXPR _timeout "300 * ${VLR_TEST_TIME_SCALE}")
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST TEST_SUFFIX ".fresh_blocks" TEST_FILTER "${_filter}"
    PROPERTIES TIMEOUT ${_timeout} ENVIRONMENT VLR_MAC_RENDER_SCALE=1 ENVIRONMENT_MODIFICATION VLR_TEST_FRESH_FILL=set:0xA5)
endfunction()
