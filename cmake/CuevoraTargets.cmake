# Helpers that give every library, test and benchmark the same shape.

# cuevora_library(<name> <folder> [DEPS <targets>...])
# One static library from every .cpp under <folder>; includes are rooted at the folder's parent,
# so code writes #include "physics/Bola.h".
function(cuevora_library name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.c)
  if(NOT sources)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// ${name} has no sources yet.\n")
    set(sources ${stub})
  endif()
  add_library(${name} STATIC ${sources})
  get_filename_component(root ${folder} DIRECTORY)
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# cuevora_tests(<name> <folder> [EXCLUDE <regex>] [FILTER <gtest filter>] [DEPS <targets>...])
# One test program from every .cpp under <folder> (but those whose path matches EXCLUDE), each
# test registered with CTest (with FILTER, only the tests the Google Test filter selects).
function(cuevora_tests name folder)
  cmake_parse_arguments(ARG "" "EXCLUDE;FILTER" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} cuevora_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  set(filter)
  if(ARG_FILTER)
    set(filter TEST_FILTER "${ARG_FILTER}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 ${filter}
                       WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
                       PROPERTIES ENVIRONMENT "CUEVORA_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
