# Shared build rules for every deliverable, tool and test of the project.

# The compiler cache serves a build of another folder of the checkout with the same options (such
# as build/install-layouts beside build/run, both configured by scripts/run-configure) and a
# checkout moved elsewhere: the paths under the checkout count relative to the build folder
# (base_dir), and the build folder itself counts for nothing (hash_dir false, so the debug
# information of an object taken from the cache names the build folder that compiled it first).
find_program(JURN_CCACHE ccache)
if(JURN_CCACHE)
  set(_jurn_ccache env "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}" CCACHE_NOHASHDIR=1 "${JURN_CCACHE}")
  set(CMAKE_C_COMPILER_LAUNCHER ${_jurn_ccache})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_jurn_ccache})
endif()

# Libraries and programs share one folder so that RUNPATH $ORIGIN finds every library.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lib")
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
set(CMAKE_BUILD_RPATH "$ORIGIN")
set(CMAKE_INSTALL_RPATH "$ORIGIN")
set(CMAKE_SKIP_BUILD_RPATH OFF)
add_link_options("LINKER:--enable-new-dtags")

# Unity builds (CMAKE_UNITY_BUILD=ON, as scripts/test configures its builds): the sources of a target
# are compiled a few at a time as one translation unit, so the headers they share (GoogleTest, Qt,
# OpenSSL) are parsed and their templates instantiated once per batch rather than once per file.
# A target whose files cannot share a translation unit (file-local names spelt alike, or headers
# that declare the same types differently, as the minidriver's Windows types and pcsc-lite's) is
# compiled file by file: jurn_compile_files_apart(<target>...).
function(jurn_compile_files_apart)
  foreach(target IN LISTS ARGN)
    if(TARGET ${target})
      set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
    endif()
  endforeach()
endfunction()

# jurn_versioned_libraries(<target>...): the shared libraries that other programs link against (the
# SDK, and the libraries that it and the bindings' native libraries load with them) carry the ABI
# version JURN_ABI_VERSION (MAJOR.MINOR) in their file names, with the usual links:
# libjurn-lib.so -> libjurn-lib.so.MAJOR (the SONAME, which a program records when it is linked)
# -> libjurn-lib.so.MAJOR.MINOR (the file). A program built against one MAJOR never loads another.
# Libraries that their loaders open by a name of their own (the PKCS#11 module, the plug-in, the
# in-process PIN windows, the bindings' native libraries, the minidriver, the reader driver) keep
# that name.
function(jurn_versioned_libraries)
  string(REGEX MATCH "^[0-9]+" major "${JURN_ABI_VERSION}")
  foreach(target IN LISTS ARGN)
    if(TARGET ${target})
      set_target_properties(${target} PROPERTIES VERSION "${JURN_ABI_VERSION}" SOVERSION "${major}")
    endif()
  endforeach()
endfunction()

# Warnings and sanitizers are attached per target, so that code loaded into an
# uninstrumented host process (the pcscd reader driver) can opt out.
add_library(jurn_warnings INTERFACE)
target_compile_options(jurn_warnings INTERFACE -Wall -Wextra)
# In a unity batch every source but the first is an included file to gcc, which then takes a test
# fixture in an anonymous namespace for a header's type leaking into other files.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(jurn_warnings INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()

add_library(jurn_sanitizers INTERFACE)
# The optimisation level of sanitized code under test: -O1 keeps the instrumented libraries and
# programs fast enough. A test program's own code (GoogleTest and GoogleMock templates, the larger
# part of what the build compiles) is built without it: that halves its compile time, and its
# speed does not matter.
add_library(jurn_sanitized_speed INTERFACE)
if(JURN_SANITIZE AND JURN_TSAN)
  message(FATAL_ERROR "JURN_SANITIZE and JURN_TSAN exclude each other: use two build folders")
endif()
if(JURN_TSAN)
  target_compile_options(jurn_sanitizers INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(jurn_sanitizers INTERFACE -fsanitize=thread)
elseif(JURN_SANITIZE)
  target_compile_options(jurn_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(jurn_sanitizers INTERFACE -fsanitize=address,undefined)
endif()
if(JURN_TSAN OR JURN_SANITIZE)
  target_compile_options(jurn_sanitized_speed INTERFACE -O1)
endif()

# jurn_target_defaults(<target> [NO_SANITIZE] [TEST_PROGRAM])
# TEST_PROGRAM: a test program's own code, sanitized but not optimised (see above).
function(jurn_target_defaults target)
  cmake_parse_arguments(ARG "NO_SANITIZE;TEST_PROGRAM" "" "" ${ARGN})
  target_link_libraries(${target} PRIVATE jurn_warnings)
  if(NOT ARG_NO_SANITIZE)
    target_link_libraries(${target} PRIVATE jurn_sanitizers)
    if(NOT ARG_TEST_PROGRAM)
      target_link_libraries(${target} PRIVATE jurn_sanitized_speed)
    endif()
  endif()
endfunction()

# jurn_sanitizer_preload(<target>): in a sanitized build, defines JURN_SANITIZER_PRELOAD for the
# target as the LD_PRELOAD value (the ASan and UBSan runtimes, or ThreadSanitizer's) with which an uninstrumented program
# that the test starts can load one of the project's sanitized libraries.
function(jurn_sanitizer_preload target)
  if(JURN_TSAN)
    # ThreadSanitizer's runtime cannot be loaded late (its thread-local block is static).
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libtsan.so OUTPUT_VARIABLE tsan
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    target_compile_definitions(${target} PRIVATE JURN_SANITIZER_PRELOAD="${tsan}")
    return()
  endif()
  if(NOT JURN_SANITIZE)
    return()
  endif()
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so OUTPUT_VARIABLE asan
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libubsan.so OUTPUT_VARIABLE ubsan
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  target_compile_definitions(${target} PRIVATE JURN_SANITIZER_PRELOAD="${asan}:${ubsan}")
endfunction()

# jurn_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [PROPERTIES ...])
# A GoogleTest program whose cases CTest lists one by one.
function(jurn_add_test name)
  if(NOT JURN_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  jurn_target_defaults(${name} TEST_PROGRAM)
  # Each test process gets private settings and folders (see scripts/test-sandbox).
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${PROJECT_SOURCE_DIR}/scripts/test-sandbox")
  set(props "")
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props} ${ARG_PROPERTIES})
  foreach(label IN LISTS ARG_LABELS)
    get_property(known GLOBAL PROPERTY JURN_TEST_LABELS)
    if(NOT label IN_LIST known)
      set_property(GLOBAL APPEND PROPERTY JURN_TEST_LABELS ${label})
    endif()
    set_property(GLOBAL APPEND PROPERTY JURN_TESTS_OF_${label} ${name})
  endforeach()
endfunction()

# The fuzz build (clang, JURN_FUZZ=ON) instruments every library for coverage; only the
# fuzzer programs link libFuzzer's main.
if(JURN_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# jurn_add_fuzzer(<name> SOURCES ... [LIBS ...] [CORPUS dir]) builds a libFuzzer target when
# JURN_FUZZ is on; scripts/test runs each listed fuzzer for a short, fixed time.
function(jurn_add_fuzzer name)
  if(NOT JURN_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} jurn_warnings jurn_sanitizers jurn_sanitized_speed)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  file(APPEND "${CMAKE_BINARY_DIR}/fuzzers.txt" "${name}\t${ARG_CORPUS}\n")
  set_property(GLOBAL APPEND PROPERTY JURN_FUZZERS ${name})
endfunction()
