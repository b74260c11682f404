# Shows that a package says whether it holds the page: CPack run on the
# build tree BUILD (configured without a page) makes
# d88cut-VERSION-Linux-nopage.tar.gz and, where dpkg is, the .deb with
# "-nopage" before its extension, each with its line; a build configured
# with a page (a stand-in file) makes d88cut-VERSION-Linux.tar.gz, the
# page in it, and no such line. Works under SCRATCH.
#   cmake -DBUILD=... -DSOURCE=... -DVERSION=... -DSCRATCH=... -P check_package_names.cmake
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
set(line_pattern "holds no page d88cut.html")

# CPack with GENERATORS on the tree CONFIGURED into OUT; its output in RESULT.
function(make_packages configured generators out result)
  execute_process(COMMAND cpack --config "${configured}/CPackConfig.cmake" -G "${generators}" -B "${out}"
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cpack failed:\n${output}\n${errors}")
  endif()
  set(${result} "${output}${errors}" PARENT_SCOPE)
endfunction()

# The packages OUT holds, by name, against WANTED.
function(expect_packages out)
  file(GLOB made RELATIVE "${out}" "${out}/*.tar.gz" "${out}/*.deb")
  list(SORT made)
  set(wanted ${ARGN})
  list(SORT wanted)
  if(NOT made STREQUAL wanted)
    message(FATAL_ERROR "packages made: ${made}\nwanted: ${wanted}")
  endif()
endfunction()

set(generators TGZ)
set(without "d88cut-${VERSION}-Linux-nopage.tar.gz")
find_program(DPKG dpkg)
if(DPKG)
  execute_process(COMMAND ${DPKG} --print-architecture OUTPUT_VARIABLE architecture
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  list(APPEND generators DEB)
  list(APPEND without "d88cut_${VERSION}_${architecture}-nopage.deb")
endif()
make_packages("${BUILD}" "${generators}" "${SCRATCH}/without" output)
expect_packages("${SCRATCH}/without" ${without})
foreach(name IN LISTS without)
  if(NOT output MATCHES "d88cut: ${name} ${line_pattern}")
    message(FATAL_ERROR "no line says that ${name} holds no page:\n${output}")
  endif()
endforeach()

set(page "${SCRATCH}/d88cut.html")
file(WRITE "${page}" "<!doctype html><title>d88cut</title>\n")
execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${SCRATCH}/with" -DBUILD_TESTING=OFF "-DD88CUT_PAGE=${page}"
                OUTPUT_QUIET ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "a build with the page does not configure:\n${errors}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build "${SCRATCH}/with" --target d88cut -j 4
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "d88cut does not build with the page:\n${output}\n${errors}")
endif()
make_packages("${SCRATCH}/with" TGZ "${SCRATCH}/with-packages" output)
set(with "d88cut-${VERSION}-Linux.tar.gz")
expect_packages("${SCRATCH}/with-packages" ${with})
if(output MATCHES "${line_pattern}")
  message(FATAL_ERROR "a package with the page is said to hold none:\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf "${SCRATCH}/with-packages/${with}"
                OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
if(NOT listing MATCHES "/bin/d88cut.html")
  message(FATAL_ERROR "${with} does not hold the page:\n${listing}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
message(STATUS "a package without the page is named -nopage and says so; one with it keeps the release's name")
