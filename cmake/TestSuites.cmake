# Writes the CTest tests of one test program, one for each of its test suites,
# into OUTPUT: run after the program is built, with TEST_EXECUTABLE, OUTPUT and
# WORKING_DIRECTORY set.
set(ENV{QT_QPA_PLATFORM} offscreen)
set(ENV{LC_ALL} C)
execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE result ERROR_QUIET TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} did not list its tests: ${result}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
foreach(line IN LISTS lines)
  # A suite's line is its name and a dot; the names of its tests follow, indented.
  if(line MATCHES "^([^ ]+)\\.( |$)")
    set(suite "${CMAKE_MATCH_1}")
    if(NOT suite MATCHES "(^|/)DISABLED_")
      string(APPEND content
        "add_test([=[${suite}]=] [=[${TEST_EXECUTABLE}]=] [=[--gtest_filter=${suite}.*]=])\n"
        "set_tests_properties([=[${suite}]=] PROPERTIES WORKING_DIRECTORY [=[${WORKING_DIRECTORY}]=]"
        " ENVIRONMENT [=[QT_QPA_PLATFORM=offscreen;LC_ALL=C]=])\n")
    endif()
  endif()
endforeach()
file(WRITE "${OUTPUT}" "${content}")
