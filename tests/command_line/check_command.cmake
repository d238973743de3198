# Runs one program with the given arguments and checks its exit code and what it printed.
#   cmake -DPROGRAM=<file> -DARGS=<a;b> -DEXIT=<code> -DEXPECT=<regex> [-DWORKDIR=<dir>] -P check_command.cmake
# stdout and stderr are matched together: a usage may go to either.
if(NOT WORKDIR)
  set(WORKDIR ${CMAKE_CURRENT_BINARY_DIR})
endif()
execute_process(COMMAND ${PROGRAM} ${ARGS} WORKING_DIRECTORY ${WORKDIR} RESULT_VARIABLE rc
                OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
set(text "${out}${err}")
if(NOT rc STREQUAL EXIT)
  message(FATAL_ERROR "${PROGRAM} ${ARGS}: exit ${rc}, wanted ${EXIT}\n${text}")
endif()
if(NOT text MATCHES "${EXPECT}")
  message(FATAL_ERROR "${PROGRAM} ${ARGS}: output does not match \"${EXPECT}\"\n${text}")
endif()
