# Precompiled headers: a build makes two, once each, and every target reuses
# one of them instead of compiling its own: brindle_pch (Qt's Core, Gui and
# Widgets headers) for the libraries and programs, brindle_test_pch (the same
# plus GoogleTest, GoogleMock and QtTest) for the test programs.  A target
# can reuse a header only when it is compiled with the same options, which
# every target of a build is (the options are set for the whole tree).
# A folder whose programs are compiled with other options (the benchmarks
# in the test build) makes a header of its own and names it in
# BRINDLE_PROGRAM_PCH.
function(brindle_reuse_pch target)
  cmake_parse_arguments(ARG "TEST" "" "" ${ARGN})
  if(ARG_TEST)
    target_precompile_headers(${target} REUSE_FROM brindle_test_pch)
    brindle_plain_test_defines(${target})
  elseif(BRINDLE_PROGRAM_PCH)
    target_precompile_headers(${target} REUSE_FROM ${BRINDLE_PROGRAM_PCH})
  else()
    target_precompile_headers(${target} REUSE_FROM brindle_pch)
  endif()
endfunction()

# QtTest names each test folder in two macros (for QFINDTESTDATA, which the
# tests do not use).  Their values differ per folder, which would stop the
# test programs sharing one precompiled header and make every compile
# command name the checkout's path, so they are taken out again.
function(brindle_plain_test_defines target)
  target_compile_options(${target} PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
endfunction()

# Unity builds: most of a file's compile time is code generation for the
# inline and template functions it shares with its neighbours (GoogleTest,
# Qt, the fixtures), so the libraries and test programs compile their files
# in batches of eight, one translation unit each, which roughly halves the
# time.  File-local names (anonymous namespaces, static functions) must
# therefore differ between the files of a folder; a test file that needs
# its own wraps its body in a namespace named after the file.
# -DBRINDLE_UNITY=OFF compiles file by file.
function(brindle_unity target)
  if(BRINDLE_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # A file's anonymous namespace counts as a header's in the batch file that
    # includes it, which GCC would warn about for every test fixture.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# moc: a target that declares no Qt object (Q_OBJECT, Q_GADGET) of its own
# skips it, which spares two build steps -- the scan of its sources and the
# compile of an empty mocs_compilation.cpp, which loads the precompiled
# header all the same (some seconds each in the sanitized build).  Such a
# target says NO_MOC; one that comes to declare a Qt object fails to link
# ("undefined reference to `vtable for ...'") until the NO_MOC goes.
function(brindle_no_moc target)
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()

# brindle_library(NAME folder [NO_MOC] DEPS ...)
# Builds every .cpp under the folder (recursively) into one static library
# named brindle_<folder>; headers are included as "folder/file.h".
function(brindle_library name)
  cmake_parse_arguments(ARG "NO_MOC" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  add_library(brindle_${name} STATIC ${srcs})
  target_include_directories(brindle_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(brindle_${name} PUBLIC ${ARG_DEPS})
  brindle_reuse_pch(brindle_${name})
  brindle_unity(brindle_${name})
  if(ARG_NO_MOC)
    brindle_no_moc(brindle_${name})
  endif()
endfunction()

# brindle_program(NAME [MOC] SOURCES ... LIBS ...)
# A program of the tree (the lane, its tools, a benchmark, a fuzz target);
# it runs moc only when it says MOC.
function(brindle_program name)
  cmake_parse_arguments(ARG "MOC" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  brindle_reuse_pch(${name})
  if(NOT ARG_MOC)
    brindle_no_moc(${name})
  endif()
endfunction()

# brindle_test(NAME folder [MOC] [SHARED files...] LIBS ...)
# One GoogleTest program per test folder; each test case is its own CTest
# test, or with BRINDLE_TEST_SHARDS one CTest test per share of about three
# source files' tests (the program deals its tests out itself).  A test
# program runs moc only when it says MOC (one of its files declares a Qt
# object).  SHARED names files of the folder that other test programs use
# too: they are built once, into a library (see tests/pos), and left out
# of the program's own sources.
function(brindle_test name)
  cmake_parse_arguments(ARG "MOC" "" "SHARED;LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  foreach(shared ${ARG_SHARED})
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${shared})
  endforeach()
  add_executable(test_${name} ${srcs})
  target_link_libraries(test_${name} PRIVATE ${ARG_LIBS} brindle_testsupport GTest::gtest GTest::gmock)
  brindle_reuse_pch(test_${name} TEST)
  brindle_unity(test_${name})
  if(NOT ARG_MOC)
    brindle_no_moc(test_${name})
  endif()
  # The sanitizer runtime of clang 14 reads some dynamic TLS blocks (those of
  # libraries loaded later, such as Qt's plugins) as blocks of a glibc before
  # 2.25 when their address happens to fall on one offset in a page, and the
  # leak check at exit then crashes its tracer ("Tracer caught signal 11")
  # after every test has passed.  Its __tls_get_addr interception is what
  # misreads them, so the tests run without it.
  set(env "")
  set(discover_properties "")
  if(BRINDLE_SANITIZE)
    set(env "ASAN_OPTIONS=intercept_tls_get_addr=0")
    set(discover_properties PROPERTIES ENVIRONMENT "${env}")
  endif()
  if(BRINDLE_TEST_SHARDS)
    list(LENGTH srcs files)
    math(EXPR shares "(${files} + 2) / 3")
    math(EXPR last "${shares} - 1")
    # A share's cost (BRINDLE_TEST_CPU_SECONDS, tests/CMakeLists.txt): a
    # first run of ctest -j, which has no timings of its own yet, starts the
    # longest shares first.
    set(cost 0)
    foreach(entry ${BRINDLE_TEST_CPU_SECONDS})
      if(entry MATCHES "^${name}=([0-9]+)$")
        math(EXPR cost "${CMAKE_MATCH_1} / ${shares}")
      endif()
    endforeach()
    foreach(share RANGE ${last})
      math(EXPR number "${share} + 1")
      add_test(NAME test_${name}_${number}_of_${shares} COMMAND test_${name}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      set(shard_env "BRINDLE_TEST_SHARDS=${shares}" "BRINDLE_TEST_SHARD=${share}" ${env})
      set_tests_properties(test_${name}_${number}_of_${shares} PROPERTIES ENVIRONMENT "${shard_env}" COST ${cost})
    endforeach()
  else()
    gtest_discover_tests(test_${name}
      DISCOVERY_MODE PRE_TEST
      NO_PRETTY_VALUES
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      DISCOVERY_TIMEOUT 60
      ${discover_properties})
  endif()
endfunction()
