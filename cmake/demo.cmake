# Makes the sample master-disk image and runs d88cut on it in a scratch
# folder, showing its messages (converted from Shift_JIS where iconv exists)
# and the files it cut.
#   cmake -DD88CUT=... -DMAKE_SAMPLE=... -DDEMO_DIR=... -P demo.cmake
file(REMOVE_RECURSE "${DEMO_DIR}")
file(MAKE_DIRECTORY "${DEMO_DIR}")
set(image "${DEMO_DIR}/sample.d88")
execute_process(COMMAND "${MAKE_SAMPLE}" master "${image}" COMMAND_ERROR_IS_FATAL ANY)

message(STATUS "Running: d88cut sample.d88   (in ${DEMO_DIR})")
find_program(ICONV iconv)
if(ICONV)
  execute_process(COMMAND "${D88CUT}" sample.d88
                  COMMAND "${ICONV}" -f SHIFT_JIS -t UTF-8
                  WORKING_DIRECTORY "${DEMO_DIR}" RESULTS_VARIABLE status)
  list(GET status 0 status)
else()
  message(STATUS "(no iconv here: the first line is Shift_JIS as the tool writes it)")
  execute_process(COMMAND "${D88CUT}" sample.d88
                  WORKING_DIRECTORY "${DEMO_DIR}" RESULT_VARIABLE status)
endif()
message(STATUS "d88cut ended with status ${status}")

file(GLOB cut RELATIVE "${DEMO_DIR}" "${DEMO_DIR}/DRIVER" "${DEMO_DIR}/EFFECT"
     "${DEMO_DIR}/MA[0-9][0-9][0-9]" "${DEMO_DIR}/MB[0-9][0-9][0-9]")
list(LENGTH cut count)
list(JOIN cut " " names)
message(STATUS "${count} files in ${DEMO_DIR}: ${names}")
if(NOT status EQUAL 0 OR NOT count EQUAL 62)
  message(FATAL_ERROR "the demo did not cut the 62 files")
endif()
