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
  gtest_discover_tests(yarvo_${name}_tests DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
