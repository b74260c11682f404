# Compiles tests/line_values_refused.cpp with COMPILER and the warnings of
# the build: as it is it must compile, and each of its wrong calls must be
# refused, with a word about the call's format or its type.
#   cmake -DCOMPILER=... -DSOURCE=... -P check_line_values.cmake
set(flags -std=c++17 -fsyntax-only -Wall -Wextra -Wpedantic -Wformat=2 -Werror "-I${SOURCE}/tool")
set(file "${SOURCE}/tests/line_values_refused.cpp")
execute_process(COMMAND "${COMPILER}" ${flags} "${file}" RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the right calls do not compile:\n${errors}")
endif()
# Why each wrong call is refused: the format of its line, in both
# languages, or no Say that takes it, or a format that is no literal.
set(one "lines\\.def:[0-9]+:[0-9]+: error: [^\n]*\\[-Werror[=,](-W)?format")
set(line_format "${one}.*${one}")
foreach(wrong RANGE 1 9)
  if(wrong EQUAL 8)
    set(reason "no matching function")
  elseif(wrong EQUAL 9)
    set(reason "format-nonliteral")
  else()
    set(reason "${line_format}")
  endif()
  execute_process(COMMAND "${COMPILER}" ${flags} -DWRONG=${wrong} "${file}" RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(status EQUAL 0)
    message(FATAL_ERROR "wrong call ${wrong} compiles")
  endif()
  if(NOT errors MATCHES "${reason}")
    message(FATAL_ERROR "wrong call ${wrong} is refused, but not for its line's format:\n${errors}")
  endif()
endforeach()
message(STATUS "9 wrong calls refused, the right ones compiled")
