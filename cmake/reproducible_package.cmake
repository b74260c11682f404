# Run by CPack after it has made a package (CPACK_POST_BUILD_SCRIPTS).
# Where SOURCE_DATE_EPOCH is set, the package is written again from CPack's
# staging folder, so that the same files give the same bytes on any
# machine: CPack takes a folder's entries in the order the file system
# returns them, and counts the folders' own sizes (which differ from one
# file system to another) into the .deb's Installed-Size. Written again,
# every entry comes in name order, with SOURCE_DATE_EPOCH as its time,
# root as its owner and 755 for each folder. Needs GNU tar, gzip, zip
# and dpkg-deb.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  return()
endif()
# string(TIMESTAMP) takes the time from SOURCE_DATE_EPOCH.
string(TIMESTAMP stamp "%Y-%m-%dT%H:%M:%SZ" UTC)

function(run)
  execute_process(COMMAND ${ARGN} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# Stops, naming the Debian package, where TOOL is not installed.
function(need tool package)
  find_program(found_${tool} ${tool})
  if(NOT found_${tool})
    message(FATAL_ERROR "${package_kind} is written again with ${tool}, which is not installed "
      "(Debian: apt-get install ${package}); or leave SOURCE_DATE_EPOCH unset")
  endif()
endfunction()

# Every folder of TREE (TREE too) 755, then every entry's time set.
function(settle tree)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true "${tree}/*")
  list(APPEND entries "${tree}")
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
      file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
           WORLD_READ WORLD_EXECUTE)
    endif()
  endforeach()
  run(touch -h -d "${stamp}" ${entries})
endfunction()

# The regular files of TREE, relative to it, in name order.
function(sorted_files tree result)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${tree}" "${tree}/*")
  list(SORT files)
  set(${result} "${files}" PARENT_SCOPE)
endfunction()

function(write_tgz package)
  settle("${CPACK_TEMPORARY_DIRECTORY}")
  get_filename_component(top "${CPACK_TEMPORARY_DIRECTORY}" NAME)
  execute_process(
    COMMAND tar --create --format=gnu --sort=name --owner=root:0 --group=root:0 --file=-
            -C "${CPACK_TOPLEVEL_DIRECTORY}" "${top}"
    COMMAND gzip -9n
    OUTPUT_FILE "${package}" COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# The files alone, as CPack's .zip has them; a .zip keeps local times, so
# they are read in UTC.
function(write_zip package)
  settle("${CPACK_TEMPORARY_DIRECTORY}")
  get_filename_component(top "${CPACK_TEMPORARY_DIRECTORY}" NAME)
  sorted_files("${CPACK_TEMPORARY_DIRECTORY}" files)
  list(TRANSFORM files PREPEND "${top}/")
  list(JOIN files "\n" names)
  set(list_file "${CPACK_TOPLEVEL_DIRECTORY}/zip-names")
  file(WRITE "${list_file}" "${names}\n")
  file(REMOVE "${package}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0 zip -X -9 -q "${package}" -@
                  WORKING_DIRECTORY "${CPACK_TOPLEVEL_DIRECTORY}" INPUT_FILE "${list_file}"
                  COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# The installed files copied into a tree of their own with CPack's control
# file (its Installed-Size counted again: each file's size in KiB rounded
# up, and 1 for each folder) and their md5sums, and built by dpkg-deb.
function(write_deb package)
  set(tree "${CPACK_TOPLEVEL_DIRECTORY}/deb-tree")
  file(REMOVE_RECURSE "${tree}")
  # CPack's control files lie beside the installed folders.
  file(GLOB parts LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
  foreach(part IN LISTS parts)
    if(IS_DIRECTORY "${part}")
      file(COPY "${part}" DESTINATION "${tree}")
    endif()
  endforeach()
  sorted_files("${tree}" files)
  file(GLOB_RECURSE folders LIST_DIRECTORIES true "${tree}/*")
  list(LENGTH folders size)
  list(LENGTH files count)
  math(EXPR size "${size} - ${count}")
  set(md5sums "")
  foreach(name IN LISTS files)
    file(SIZE "${tree}/${name}" bytes)
    math(EXPR size "${size} + (${bytes} + 1023) / 1024")
    file(MD5 "${tree}/${name}" md5)
    string(APPEND md5sums "${md5}  ${name}\n")
  endforeach()
  file(READ "${CPACK_TEMPORARY_DIRECTORY}/control" control)
  string(REGEX REPLACE "Installed-Size: [0-9]+" "Installed-Size: ${size}" control "${control}")
  string(STRIP "${control}" control)
  file(MAKE_DIRECTORY "${tree}/DEBIAN")
  file(WRITE "${tree}/DEBIAN/control" "${control}\n")
  file(WRITE "${tree}/DEBIAN/md5sums" "${md5sums}")
  file(CHMOD "${tree}/DEBIAN/control" "${tree}/DEBIAN/md5sums" PERMISSIONS OWNER_READ OWNER_WRITE
       GROUP_READ WORLD_READ)
  settle("${tree}")
  run(dpkg-deb --root-owner-group -Zgzip --build "${tree}" "${package}")
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(package_kind "${package}" NAME)
  need(touch coreutils)
  if(package MATCHES "\\.tar\\.gz$")
    need(tar tar)
    need(gzip gzip)
    write_tgz("${package}")
  elseif(package MATCHES "\\.zip$")
    need(zip zip)
    write_zip("${package}")
  elseif(package MATCHES "\\.deb$")
    need(dpkg-deb dpkg)
    write_deb("${package}")
  else()
    message(FATAL_ERROR "no reproducible form known for ${package}")
  endif()
endforeach()
