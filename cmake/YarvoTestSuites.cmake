# Run by ctest as it starts (see yarvo_register_tests): registers one test per
# GoogleTest suite of the program `yarvo_test_program`, which runs all the
# suite's cases in one process, in the folder `yarvo_test_folder`.
if(NOT EXISTS "${yarvo_test_program}")
  get_filename_component(yarvo_test_name "${yarvo_test_program}" NAME)
  add_test("${yarvo_test_name}_NOT_BUILT" "${yarvo_test_name}_NOT_BUILT")
  return()
endif()
execute_process(COMMAND "${yarvo_test_program}" --gtest_list_tests
  WORKING_DIRECTORY "${yarvo_test_folder}"
  TIMEOUT 120
  OUTPUT_VARIABLE yarvo_listing
  RESULT_VARIABLE yarvo_listed)
if(NOT yarvo_listed EQUAL 0)
  message(FATAL_ERROR "${yarvo_test_program} --gtest_list_tests failed (${yarvo_listed}):\n${yarvo_listing}")
endif()
# A suite's line is its name and a dot, with "# TypeParam = ..." after it for
# a typed suite; its cases follow, indented.
string(REPLACE ";" "" yarvo_listing "${yarvo_listing}")
string(REPLACE "\n" ";" yarvo_lines "${yarvo_listing}")
foreach(yarvo_line IN LISTS yarvo_lines)
  if(yarvo_line MATCHES "^([^ #]+)\\.( +#.*)?$")
    set(yarvo_suite "${CMAKE_MATCH_1}")
    add_test("${yarvo_suite}" "${yarvo_test_program}" "--gtest_filter=${yarvo_suite}.*")
    set_tests_properties("${yarvo_suite}" PROPERTIES
      WORKING_DIRECTORY "${yarvo_test_folder}"
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endforeach()
