# Runs PROGRAM (through LAUNCHER, if set) on IMAGE in an empty folder WORK
# and checks that it leaves exactly what make_sample_image's "expected"
# folder EXPECTED holds: the same files, byte for byte, and the same
# standard output, with status 0 and nothing on the standard error stream.
#   cmake -DPROGRAM=... [-DLAUNCHER=wine] -DIMAGE=... -DEXPECTED=... -DWORK=... -P check_cut.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND ${LAUNCHER} "${PROGRAM}" "${IMAGE}" WORKING_DIRECTORY "${WORK}"
                OUTPUT_FILE "${WORK}/../stdout.txt" ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} ended with status ${status}, saying: ${errors}")
endif()
file(GLOB expected RELATIVE "${EXPECTED}" "${EXPECTED}/*")
list(REMOVE_ITEM expected stdout.txt)
file(GLOB cut RELATIVE "${WORK}" "${WORK}/*")
list(SORT expected)
list(SORT cut)
if(NOT cut STREQUAL expected)
  message(FATAL_ERROR "files cut: ${cut}\nexpected: ${expected}")
endif()
foreach(name IN LISTS expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${EXPECTED}/${name}" "${WORK}/${name}"
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${name} differs from the expected bytes")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${EXPECTED}/stdout.txt" "${WORK}/../stdout.txt"
                RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "the standard output differs from the expected lines")
endif()
list(LENGTH cut count)
message(STATUS "${PROGRAM}: ${count} files and the standard output as expected")
