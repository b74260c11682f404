# Makes tool/text/cp932_table.cpp again with GENERATOR (make_cp932_table, from
# this system's iconv) and compares it with the committed TABLE byte for
# byte. Skipped with a word where iconv has no CP932.
#   cmake -DGENERATOR=... -DTABLE=... -DSCRATCH=... -P check_cp932_table.cmake
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
execute_process(COMMAND "${GENERATOR}" OUTPUT_FILE "${SCRATCH}/cp932_table.cpp"
                RESULT_VARIABLE status ERROR_VARIABLE complaint)
if(status EQUAL 77)
  message(STATUS "no CP932 in iconv here: the table is not compared")
  return()
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make_cp932_table failed (${status}): ${complaint}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${TABLE}" "${SCRATCH}/cp932_table.cpp"
                RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "${TABLE} is not what iconv gives now (${SCRATCH}/cp932_table.cpp); "
                      "make it again with make_cp932_table")
endif()
message(STATUS "the CP932 table is what iconv gives")
