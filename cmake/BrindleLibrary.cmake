# Precompiled headers: a build makes two, once each, and every target reuses
# one of them instead of compiling its own: brindle_pch (Qt's Core, Gui and
# Widgets headers) for the libraries and programs, brindle_test_pch (the same
# plus GoogleTest, GoogleMock and QtTest) for the test programs.  A target
# can reuse a header only when it is compiled with the same options, which
# every target of a build is (the options are set for the whole tree).
function(brindle_reuse_pch target)
  cmake_parse_arguments(ARG "TEST" "" "" ${ARGN})
  if(ARG_TEST)
    target_precompile_headers(${target} REUSE_FROM brindle_test_pch)
    brindle_plain_test_defines(${target})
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

# brindle_library(NAME folder DEPS ...)
# Builds every .cpp under the folder (recursively) into one static library
# named brindle_<folder>; headers are included as "folder/file.h".
function(brindle_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  add_library(brindle_${name} STATIC ${srcs})
  target_include_directories(brindle_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(brindle_${name} PUBLIC ${ARG_DEPS})
  brindle_reuse_pch(brindle_${name})
endfunction()

# brindle_program(NAME SOURCES ... LIBS ...)
# A program of the tree (the lane, its tools, a benchmark).
function(brindle_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  brindle_reuse_pch(${name})
endfunction()

# brindle_test(NAME folder LIBS ...)
# One GoogleTest program per test folder; each test case is its own CTest test.
function(brindle_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_executable(test_${name} ${srcs})
  target_link_libraries(test_${name} PRIVATE ${ARG_LIBS} brindle_testsupport GTest::gtest GTest::gmock)
  brindle_reuse_pch(test_${name} TEST)
  gtest_discover_tests(test_${name}
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60)
endfunction()
