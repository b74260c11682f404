# Shows what happens where a static C++ program does not link, by making
# the trial link alone fail (D88CUT_STATIC_CHECK_FLAGS): left to its
# default, the configure says it links dynamically and d88cut links; set on
# explicitly, the configure stops with the reason. Works under SCRATCH.
#   cmake -DSOURCE=... -DSCRATCH=... -P check_static_fallback.cmake
file(REMOVE_RECURSE "${SCRATCH}")
set(failing_trial -DBUILD_TESTING=OFF -DD88CUT_STATIC_CHECK_FLAGS=-lno-such-library-for-d88cut)

execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${SCRATCH}/default" ${failing_trial}
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT output MATCHES "d88cut: linked dynamically \\(D88CUT_STATIC OFF\\)")
  message(FATAL_ERROR "no fallback to a dynamic link:\n${output}\n${errors}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build "${SCRATCH}/default" --target d88cut -j 4
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "d88cut does not link after the fallback:\n${output}\n${errors}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${SCRATCH}/explicit" ${failing_trial} -DD88CUT_STATIC=ON
                OUTPUT_QUIET ERROR_VARIABLE errors RESULT_VARIABLE status)
string(REGEX REPLACE "[ \n]+" " " errors "${errors}")
if(status EQUAL 0 OR NOT errors MATCHES "D88CUT_STATIC is ON, but a static C\\+\\+ program does not link")
  message(FATAL_ERROR "an explicit D88CUT_STATIC=ON where it cannot link is not stopped at configure:\n${errors}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
message(STATUS "without a static link: a dynamic one by default, a configure error when asked for")
