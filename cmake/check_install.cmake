# Installs the build tree BUILD into a scratch DESTDIR under SCRATCH and
# checks the installed tree: the program, the manual page, the README, the
# licence and the changelog in their places, and the program cutting the sample master disk byte-exact.
#   cmake -DBUILD=... -DSOURCE=... -DSAMPLE=<make_sample_image> -DSCRATCH=... -P check_install.cmake
file(REMOVE_RECURSE "${SCRATCH}")
set(root "${SCRATCH}/root")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${root}"
                        ${CMAKE_COMMAND} --install "${BUILD}" --prefix /usr
                OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
file(GLOB_RECURSE installed RELATIVE "${root}" "${root}/*")
list(SORT installed)
set(wanted usr/bin/d88cut usr/share/doc/d88cut/CHANGELOG.md usr/share/doc/d88cut/LICENSE
    usr/share/doc/d88cut/README.md usr/share/man/man1/d88cut.1)
if(NOT installed STREQUAL wanted)
  message(FATAL_ERROR "installed: ${installed}\nwanted: ${wanted}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${SOURCE}/doc/d88cut.1"
                        "${root}/usr/share/man/man1/d88cut.1" RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "the installed manual page is not the project's")
endif()
execute_process(COMMAND "${SAMPLE}" master "${SCRATCH}/sample.d88" COMMAND_ERROR_IS_FATAL ANY)
file(MAKE_DIRECTORY "${SCRATCH}/expected")
execute_process(COMMAND "${SAMPLE}" expected "${SCRATCH}/expected" COMMAND_ERROR_IS_FATAL ANY)
set(PROGRAM "${root}/usr/bin/d88cut")
set(IMAGE "${SCRATCH}/sample.d88")
set(EXPECTED "${SCRATCH}/expected")
set(WORK "${SCRATCH}/run/work")
include("${CMAKE_CURRENT_LIST_DIR}/check_cut.cmake")
