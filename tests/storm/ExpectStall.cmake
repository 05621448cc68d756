# A storm whose stream is made to stall must fail, saying so and naming the
# last event and the windows it saw, long before its time limit:
#   cmake -DSTORM=PROGRAM -P ExpectStall.cmake
# It works in a scratch folder of its own, removed when it failed as it should.
include(${CMAKE_CURRENT_LIST_DIR}/RunFailingStorm.cmake)
run_failing_storm(output folder 1 --seed 1 --events 300 --stall-at 30 --limit 400)
set(expected
  "STORM FAILED: seed 1, 300 events: no event could be sent for 10 s\n"
  "the last event: 29 [^\n]*\n"
  "the windows shown at the last heartbeat: [^\n]*untitled \\(QWidget 300x200\\) tool frameless [^;\n]*takes no input")
string(CONCAT expected ${expected})
if(NOT output MATCHES "${expected}")
  message(FATAL_ERROR "the stalled storm did not say that it stalled, after which event and over which windows")
endif()
if(folder)
  file(REMOVE_RECURSE "${folder}")
endif()
