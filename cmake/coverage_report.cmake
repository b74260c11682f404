# Prints the line coverage of each file of d88/ and tool/ (with the lines no
# test ran) and the line and branch coverage of both, from the counts that
# a run of the suite left in BUILD, a build made with gcc's --coverage; then
# clears those counts, so that the next run is counted alone.
#   cmake -DSOURCE=... -DBUILD=... [-DGCOVR=gcovr] -P coverage_report.cmake
if(NOT GCOVR)
  set(GCOVR gcovr)
endif()
find_program(GCOVR_PROGRAM NAMES ${GCOVR})
if(NOT GCOVR_PROGRAM)
  message(FATAL_ERROR "the coverage report needs gcovr (Debian: apt-get install gcovr)")
endif()
file(GLOB_RECURSE counts "${BUILD}/*.gcda")
if(NOT counts)
  message(FATAL_ERROR "no coverage counts in ${BUILD}: run the suite of a build made with --coverage first")
endif()
# Filters are relative to the source folder, so that no character of its
# path is read as part of a regular expression. Branches the compiler adds
# for exceptions and for lines without code of their own are left out.
execute_process(COMMAND "${GCOVR_PROGRAM}" --root . --object-directory "${BUILD}" --filter d88/ --filter tool/
                        --exclude-throw-branches --exclude-unreachable-branches --print-summary -j 4
                WORKING_DIRECTORY "${SOURCE}" RESULT_VARIABLE status)
file(REMOVE ${counts})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gcovr failed (status ${status})")
endif()
