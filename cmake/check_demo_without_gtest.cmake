# Shows that the demo configures, builds and runs where GoogleTest cannot be
# found, and that a test build there stops at configure saying what to
# install. Works in scratch build folders under SCRATCH.
#   cmake -DSOURCE=... -DSCRATCH=... -P check_demo_without_gtest.cmake
file(REMOVE_RECURSE "${SCRATCH}")
set(no_gtest -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON)

execute_process(COMMAND ${CMAKE_COMMAND} --preset demo -B "${SCRATCH}/demo" ${no_gtest}
                WORKING_DIRECTORY "${SOURCE}" OUTPUT_QUIET ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the demo does not configure without GoogleTest:\n${errors}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build "${SCRATCH}/demo" --target demo -j 4
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT output MATCHES "62 files in")
  message(FATAL_ERROR "the demo does not run without GoogleTest:\n${output}\n${errors}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} --preset default -B "${SCRATCH}/tests" ${no_gtest}
                WORKING_DIRECTORY "${SOURCE}" OUTPUT_QUIET ERROR_VARIABLE errors RESULT_VARIABLE status)
if(status EQUAL 0 OR NOT errors MATCHES "need GoogleTest" OR NOT errors MATCHES "libgtest-dev")
  message(FATAL_ERROR "a test build without GoogleTest does not stop with the line to install it:\n${errors}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
message(STATUS "the demo runs without GoogleTest; the tests ask for it")
