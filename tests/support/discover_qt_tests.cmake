# Run after a Qt Test program is built: lists its test functions (-datatags) and writes one
# ctest entry for each, "program.function", so that the slow functions of one program run side
# by side. The rows of the functions named in ROWS_APART ("|" between them) get an entry each,
# "program.function:row"; every other function keeps its rows together, since each entry
# starts the program afresh.
# Takes TEST_PROGRAM, TEST_PREFIX, CTEST_FILE and ROWS_APART.
cmake_minimum_required(VERSION 3.20)
# Only a listing: a leak report of a sanitized build at its exit is no failure here.
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 ${TEST_PROGRAM} -datatags
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_PROGRAM} -datatags failed (${result}): ${errors}")
endif()
string(REPLACE "|" ";" rows_apart "${ROWS_APART}")
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(selectors)
foreach(line IN LISTS lines)
  # "class function" or "class function row", the row possibly with blanks of its own.
  if(NOT line MATCHES "^[^ ]+ ([A-Za-z0-9_]+)( (.*))?$")
    continue()
  endif()
  set(selector "${CMAKE_MATCH_1}")
  if(CMAKE_MATCH_1 IN_LIST rows_apart AND NOT CMAKE_MATCH_3 STREQUAL "")
    set(selector "${CMAKE_MATCH_1}:${CMAKE_MATCH_3}")
  endif()
  if(NOT selector IN_LIST selectors)
    list(APPEND selectors "${selector}")
  endif()
endforeach()
if(NOT selectors)
  message(FATAL_ERROR "${TEST_PROGRAM} lists no test functions")
endif()
set(script "")
foreach(selector IN LISTS selectors)
  string(APPEND script
         "add_test([==[${TEST_PREFIX}.${selector}]==] [==[${TEST_PROGRAM}]==] [==[${selector}]==])\n"
         "set_tests_properties([==[${TEST_PREFIX}.${selector}]==] PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)\n")
endforeach()
file(WRITE ${CTEST_FILE} "${script}")
