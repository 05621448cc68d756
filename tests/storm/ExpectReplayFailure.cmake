# A replay that must fail, ending with RESULT and saying SAYS (plain text):
#   cmake -DSTORM=PROGRAM -DLIST=FILE -DRESULT=CODE "-DSAYS=TEXT" -P ExpectReplayFailure.cmake
# It works in a scratch folder of its own, removed when it failed as it should.
include(${CMAKE_CURRENT_LIST_DIR}/RunFailingStorm.cmake)
run_failing_storm(output folder ${RESULT} --replay ${LIST} --limit 400)
string(FIND "${output}" "${SAYS}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the replay of ${LIST} did not say: ${SAYS}")
endif()
if(folder)
  file(REMOVE_RECURSE "${folder}")
endif()
