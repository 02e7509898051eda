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
endfunction()

# brindle_test(NAME folder LIBS ...)
# One GoogleTest program per test folder; each test case is its own CTest test.
function(brindle_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_executable(test_${name} ${srcs})
  target_link_libraries(test_${name} PRIVATE ${ARG_LIBS} brindle_testsupport GTest::gtest GTest::gmock)
  gtest_discover_tests(test_${name}
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60)
endfunction()
