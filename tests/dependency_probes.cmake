# Builds each probe of PROBES ("target=header;...") in the build tree BUILD:
# every one must fail to compile, and because its header cannot be found
# (GCC's words or clang's), not for some other fault.
foreach(probe IN LISTS PROBES)
  string(REPLACE "=" ";" parts "${probe}")
  list(GET parts 0 target)
  list(GET parts 1 header)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target ${target}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result EQUAL 0)
    message(FATAL_ERROR "${target} compiled: ${header} should be out of its reach")
  endif()
  string(REPLACE "." "\\." pattern "${header}")
  if(NOT output MATCHES "${pattern}: No such file|'${pattern}' file not found")
    message(FATAL_ERROR "${target} failed, but not for want of ${header}:\n${output}")
  endif()
  message(STATUS "${target}: ${header} is out of reach")
endforeach()
