# Run by CTest before testing (kv_discover_test_suites writes the call): lists
# the googletest suites of one test program and adds one test per suite, run
# with --gtest_filter=Suite.*. A suite whose cases were all skipped or
# disabled exits with 77 (tests/TestMain.cpp) and shows as skipped; the test
# main stops cases that hang before CTest's timeout would kill it. The list
# is made again whenever the program or this script is newer than it.
#   KV_SUITES_PROGRAM      the test program
#   KV_SUITES_NAME         its name, the first part of every test's name
#   KV_SUITES_WORKING_DIR  where its tests run
#   KV_SUITES_LIST         the file of add_test calls kept between runs

if(NOT EXISTS "${KV_SUITES_PROGRAM}")
  add_test("${KV_SUITES_NAME}_NOT_BUILT" "${KV_SUITES_NAME}_NOT_BUILT")
  return()
endif()

if(NOT EXISTS "${KV_SUITES_LIST}"
   OR "${KV_SUITES_PROGRAM}" IS_NEWER_THAN "${KV_SUITES_LIST}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${KV_SUITES_LIST}")
  execute_process(COMMAND "${KV_SUITES_PROGRAM}" --gtest_list_tests
    WORKING_DIRECTORY "${KV_SUITES_WORKING_DIR}"
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE result
    TIMEOUT 60)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${KV_SUITES_PROGRAM} could not list its tests (${result}):\n${listing}\n${errors}")
  endif()
  # Suite lines start in the first column ("Suite." or "Prefix/Suite.  #
  # TypeParam = ..."); the cases below them are indented.
  string(REGEX MATCHALL "(^|\n)[A-Za-z_][A-Za-z0-9_/]*\\." headers "${listing}")
  set(calls "")
  foreach(header IN LISTS headers)
    string(STRIP "${header}" header)
    string(REGEX REPLACE "\\.$" "" suite "${header}")
    set(test "${KV_SUITES_NAME}/${suite}")
    string(APPEND calls
      "add_test([==[${test}]==] [==[${KV_SUITES_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${test}]==] PROPERTIES WORKING_DIRECTORY [==[${KV_SUITES_WORKING_DIR}]==]"
      " TIMEOUT 300 SKIP_RETURN_CODE 77 ENVIRONMENT [==[QT_QPA_PLATFORM=offscreen;KV_TEST_TIMEOUT=290]==])\n")
  endforeach()
  if(calls STREQUAL "")
    message(FATAL_ERROR "${KV_SUITES_PROGRAM} lists no test suite:\n${listing}")
  endif()
  file(WRITE "${KV_SUITES_LIST}" "${calls}")
endif()
include("${KV_SUITES_LIST}")
