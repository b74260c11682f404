# Read by CPack before it makes each package (CPACK_PROJECT_CONFIG_FILE).
# A package built without the page d88cut.html (D88CUT_PAGE empty) gets
# "-nopage" before its extension: d88cut-1.3.0-Linux-nopage.tar.gz,
# d88cut_1.3.0_amd64-nopage.deb, d88cut-1.3.0-win64-nopage.zip; and one
# line says so. With the page, the names stay the release's.
if(NOT CPACK_D88CUT_WITHOUT_PAGE)
  return()
endif()
if(CPACK_GENERATOR STREQUAL "DEB")
  # The name CPack's DEB-DEFAULT would give, with the mark.
  set(architecture "${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}")
  if(NOT architecture)
    execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE architecture
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  endif()
  set(CPACK_DEBIAN_FILE_NAME "${CPACK_PACKAGE_NAME}_${CPACK_PACKAGE_VERSION}_${architecture}-nopage.deb")
  set(package_name "${CPACK_DEBIAN_FILE_NAME}")
else()
  # The archive's name is the package's, or CPACK_ARCHIVE_FILE_NAME where a
  # newer CPack reads that.
  string(APPEND CPACK_PACKAGE_FILE_NAME "-nopage")
  string(APPEND CPACK_ARCHIVE_FILE_NAME "-nopage")
  set(extension .tar.gz)
  if(CPACK_GENERATOR STREQUAL "ZIP")
    set(extension .zip)
  endif()
  set(package_name "${CPACK_PACKAGE_FILE_NAME}${extension}")
endif()
message(STATUS "d88cut: ${package_name} holds no page d88cut.html (D88CUT_PAGE is empty); "
  ".ci/release makes the packages with it")
