# Lints the manual page PAGE with groff (or mandoc): any warning fails. Its
# header must name the project's VERSION.
#   cmake -DPAGE=... -DVERSION=... -P lint_manual.cmake
file(STRINGS "${PAGE}" header REGEX "^\\.TH ")
if(NOT header MATCHES "\"d88cut ${VERSION}\"")
  message(FATAL_ERROR "${PAGE} names another version than ${VERSION}: ${header}")
endif()
find_program(GROFF groff)
find_program(MANDOC mandoc)
if(GROFF)
  execute_process(COMMAND "${GROFF}" -man -ww -z -Tutf8 "${PAGE}"
                  RESULT_VARIABLE status ERROR_VARIABLE warnings)
elseif(MANDOC)
  execute_process(COMMAND "${MANDOC}" -T lint -W warning "${PAGE}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE warnings ERROR_VARIABLE errors)
  string(APPEND warnings "${errors}")
else()
  message(FATAL_ERROR "no manual page linter here: install groff or mandoc")
endif()
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "${PAGE}:\n${warnings}")
endif()
message(STATUS "${PAGE} lints clean")
