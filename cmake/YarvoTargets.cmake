# Shared helpers for the project's targets.

# Warnings as errors for our own code only.
function(yarvo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
    -Wno-missing-field-initializers)
endfunction()

# The .cpp and .h files of the current folder and of the named sub-folders.
function(yarvo_sources out)
  set(patterns)
  foreach(dir . ${ARGN})
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# A layer library: every .cpp of the folder (and of the sub-folders given as
# SUBDIRS), headers reachable as "layer/Name.h" or "layer/sub/Name.h".
function(yarvo_layer name)
  cmake_parse_arguments(ARG "" "" "LIBS;SUBDIRS" ${ARGN})
  yarvo_sources(sources ${ARG_SUBDIRS})
  add_library(yarvo_${name} STATIC ${sources})
  target_include_directories(yarvo_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(yarvo_${name} PUBLIC ${ARG_LIBS})
  yarvo_warnings(yarvo_${name})
endfunction()

# Registers the GoogleTest program `target` with CTest as ctest starts (it
# lists the program's tests then): one CTest test per GoogleTest suite, each
# one process that runs the suite's cases. A process start under the
# sanitizers costs as much as many a test, and one per case was a good part
# of a full run. With YARVO_TEST_CASES set in ctest's environment, one CTest
# test per case instead, named Suite.Case (scripts/test sets it whenever it
# is given arguments, so that -R picks single cases).
set(YARVO_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/YarvoTestSuites.cmake)
function(yarvo_register_tests target)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  # The per-case registration GoogleTest appended stays, behind the choice.
  get_property(includes DIRECTORY PROPERTY TEST_INCLUDE_FILES)
  list(POP_BACK includes per_case)
  set_property(DIRECTORY PROPERTY TEST_INCLUDE_FILES ${includes})
  set(chooser ${CMAKE_CURRENT_BINARY_DIR}/${target}_tests.cmake)
  file(GENERATE OUTPUT ${chooser} CONTENT "\
if(DEFINED ENV{YARVO_TEST_CASES})
  include([==[${per_case}]==])
else()
  set(yarvo_test_program [==[$<TARGET_FILE:${target}>]==])
  set(yarvo_test_folder [==[${CMAKE_CURRENT_BINARY_DIR}]==])
  include([==[${YARVO_TEST_SUITES_SCRIPT}]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${chooser})
endfunction()

# The tests of one layer: every .cpp of the folder in one GoogleTest program.
function(yarvo_test_suite name)
  cmake_parse_arguments(ARG "" "" "LIBS;SUBDIRS" ${ARGN})
  yarvo_sources(sources ${ARG_SUBDIRS})
  if(NOT sources)
    return()
  endif()
  add_executable(yarvo_${name}_tests ${sources})
  target_include_directories(yarvo_${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(yarvo_${name}_tests PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest)
  if(NOT ARG_LIBS MATCHES "yarvo_test_main")
    target_link_libraries(yarvo_${name}_tests PRIVATE yarvo_test_main)
  endif()
  yarvo_warnings(yarvo_${name}_tests)
  yarvo_register_tests(yarvo_${name}_tests)
endfunction()
