# For the scripts that expect the storm to fail:
#   run_failing_storm(OUTPUT FOLDER RESULT ARGUMENT...)
# runs ${STORM} with the arguments in a scratch folder of its own, prints what
# it said and fails the script unless it ended with RESULT. OUTPUT gets what
# it said, FOLDER the scratch folder it kept (empty when it kept none), which
# the script removes once the failure was the one it expected.
function(run_failing_storm output folder expected)
  execute_process(
    COMMAND ${STORM} ${ARGN}
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    RESULT_VARIABLE result)
  message("${out}${err}")
  if(NOT result EQUAL expected)
    message(FATAL_ERROR "the storm ended with ${result}, not ${expected}")
  endif()
  set(kept "")
  if(out MATCHES "the storm's folder, kept: ([^\n]*)\n")
    set(kept "${CMAKE_MATCH_1}")
  endif()
  set(${output} "${out}${err}" PARENT_SCOPE)
  set(${folder} "${kept}" PARENT_SCOPE)
endfunction()
