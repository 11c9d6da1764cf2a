# What the tool scripts check again and again.

# Runs a command; sets <prefix>_rc, <prefix>_out and <prefix>_err. With UMASK the command
# runs under that file-creation mask.
function(run_tool prefix)
  cmake_parse_arguments(RUN "" "UMASK;WORKING_DIRECTORY" "COMMAND" ${ARGN})
  set(command ${RUN_COMMAND})
  if(RUN_UMASK)
    set(command sh -c "umask ${RUN_UMASK} && exec \"$@\"" sh ${RUN_COMMAND})
  endif()
  if(NOT RUN_WORKING_DIRECTORY)
    set(RUN_WORKING_DIRECTORY ${WORK})
  endif()
  execute_process(COMMAND ${command} WORKING_DIRECTORY ${RUN_WORKING_DIRECTORY} TIMEOUT 60
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${prefix}_rc "${rc}" PARENT_SCOPE)
  set(${prefix}_out "${out}" PARENT_SCOPE)
  set(${prefix}_err "${err}" PARENT_SCOPE)
endfunction()

# A run that failed cleanly: exit 1, nothing on standard output, and one line on standard
# error that matches the pattern (the file and the reason).
function(expect_refusal what prefix pattern)
  set(rc "${${prefix}_rc}")
  set(out "${${prefix}_out}")
  set(err "${${prefix}_err}")
  if(NOT rc EQUAL 1)
    message(FATAL_ERROR "${what}: exit ${rc}, not 1\nstdout:\n${out}\nstderr:\n${err}")
  endif()
  if(NOT out STREQUAL "")
    message(FATAL_ERROR "${what}: something on standard output:\n${out}")
  endif()
  string(REGEX MATCHALL "\n" ends "${err}")
  list(LENGTH ends lines)
  if(NOT lines EQUAL 1 OR NOT err MATCHES "\n$")
    message(FATAL_ERROR "${what}: not one line on standard error:\n${err}")
  endif()
  if(NOT err MATCHES "${pattern}")
    message(FATAL_ERROR "${what}: the error does not match \"${pattern}\":\n${err}")
  endif()
endfunction()

# A usage mistake: exit 2 and the usage on standard error only; --help: exit 0 and the usage
# on standard output only.
function(expect_usage_rules tool)
  run_tool(help COMMAND ${tool} --help)
  if(NOT help_rc EQUAL 0 OR NOT help_out MATCHES "^usage:" OR NOT help_err STREQUAL "")
    message(FATAL_ERROR "${tool} --help: exit ${help_rc}\nstdout:\n${help_out}\nstderr:\n${help_err}")
  endif()
  run_tool(wrong COMMAND ${tool} ${ARGN})
  if(NOT wrong_rc EQUAL 2 OR NOT wrong_err MATCHES "usage:" OR NOT wrong_out STREQUAL "")
    message(FATAL_ERROR "${tool} ${ARGN}: exit ${wrong_rc}\nstdout:\n${wrong_out}\nstderr:\n${wrong_err}")
  endif()
endfunction()

# Neither the files named nor any temporary of a run are in the folder.
function(expect_absent folder)
  foreach(name ${ARGN})
    if(EXISTS ${folder}/${name})
      message(FATAL_ERROR "${folder}/${name} was written by a failed run")
    endif()
  endforeach()
  file(GLOB leftovers ${folder}/*.part)
  if(leftovers)
    message(FATAL_ERROR "temporaries left behind: ${leftovers}")
  endif()
endfunction()

# The file's permission bits, in octal.
function(expect_mode file mode)
  execute_process(COMMAND stat -c %a ${file} OUTPUT_VARIABLE actual OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT actual STREQUAL "${mode}")
    message(FATAL_ERROR "${file} has mode ${actual}, not ${mode}")
  endif()
endfunction()
