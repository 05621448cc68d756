# A storm whose stream is made to stall must fail, saying so and naming the
# last event and the windows it saw, long before its time limit:
#   cmake -DSTORM=PROGRAM -DFOLDER=DIR -P ExpectStall.cmake
# The folder is made afresh and removed when the storm failed as it should.
file(REMOVE_RECURSE ${FOLDER})
execute_process(
  COMMAND ${STORM} --seed 1 --events 300 --stall-at 30 --limit 400 --folder ${FOLDER}
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
message("${output}${errors}")
set(expected
  "STORM FAILED: seed 1, 300 events: no event could be sent for 10 s\n"
  "the last event: 29 [^\n]*\n"
  "the windows shown at the last heartbeat: [^\n]*untitled \\(QWidget 300x200\\) tool frameless [^;\n]*takes no input")
string(CONCAT expected ${expected})
if(NOT result EQUAL 1)
  message(FATAL_ERROR "the stalled storm ended with ${result}, not 1 (a failed storm)")
endif()
if(NOT output MATCHES "${expected}")
  message(FATAL_ERROR "the stalled storm did not say that it stalled, after which event and over which windows")
endif()
file(REMOVE_RECURSE ${FOLDER})
