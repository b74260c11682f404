# Checks every C++ source file under SOURCE against .clang-format, with the
# clang-format named by CLANG_FORMAT (by default the first found). Without
# one the check is skipped with a word, unless REQUIRED is set, as CI sets it.
#   cmake -DSOURCE=... [-DCLANG_FORMAT=clang-format-14] [-DREQUIRED=ON] -P check_format.cmake
if(NOT CLANG_FORMAT)
  set(CLANG_FORMAT clang-format)
endif()
find_program(FORMATTER NAMES ${CLANG_FORMAT})
if(NOT FORMATTER)
  if(REQUIRED)
    message(FATAL_ERROR "${CLANG_FORMAT} is not installed")
  endif()
  message(STATUS "no clang-format here: the code format is not checked")
  return()
endif()
file(GLOB_RECURSE sources RELATIVE "${SOURCE}"
     "${SOURCE}/d88/*.cpp" "${SOURCE}/d88/*.h" "${SOURCE}/tool/*.cpp" "${SOURCE}/tool/*.h"
     "${SOURCE}/imagebuilder/*.cpp" "${SOURCE}/imagebuilder/*.h" "${SOURCE}/tests/*.cpp" "${SOURCE}/tests/*.h"
     "${SOURCE}/fuzz/*.cpp" "${SOURCE}/fuzz/*.h" "${SOURCE}/web/*.cpp")
execute_process(COMMAND "${FORMATTER}" --dry-run --Werror ${sources}
                WORKING_DIRECTORY "${SOURCE}" RESULT_VARIABLE status ERROR_VARIABLE complaints)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "not formatted as .clang-format says (run clang-format -i on them):\n${complaints}")
endif()
list(LENGTH sources count)
message(STATUS "${count} source files formatted as .clang-format says")
