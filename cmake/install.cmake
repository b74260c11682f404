# What `cmake --install` puts in place, and the packages CPack makes of it.
# The image reader and the tool library are internal and not installed.
include(GNUInstallDirs)

# Installing needs only what is installed, not every test and fuzz target:
# the workflows build d88cut first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

option(D88CUT_DEBIAN_PACKAGE
  "Lay the files out as a Debian package wants them: copyright, changelog.gz and the manual page gzipped" OFF)
set(D88CUT_MAINTAINER "d88cut developers <d88cut@example.invalid>"
  CACHE STRING "The packages' maintainer, as \"Name <address>\"")
# The page is built by another build (emscripten's), so it is named here
# rather than made; .ci/release names build-web/d88cut.html.
set(D88CUT_PAGE "" CACHE FILEPATH
  "The page d88cut.html of a web build, to install with the program (empty: none)")
if(D88CUT_PAGE)
  if(NOT EXISTS "${D88CUT_PAGE}")
    message(FATAL_ERROR "D88CUT_PAGE names ${D88CUT_PAGE}, which does not exist; "
      "build it with cmake --workflow --preset web, or leave D88CUT_PAGE empty")
  endif()
  message(STATUS "d88cut: installing the page ${D88CUT_PAGE} with the program")
endif()

if(WIN32)
  # One folder a Windows user is handed: the program, its README, licence
  # and changelog, and the page beside the program.
  install(TARGETS d88cut RUNTIME DESTINATION .)
  install(FILES README.md LICENSE CHANGELOG.md DESTINATION .)
  set(page_destination .)
elseif(D88CUT_DEBIAN_PACKAGE)
  # Made at build time; gzip -9n leaves out the name and the clock, so two
  # builds give the same bytes.
  find_program(GZIP gzip REQUIRED)
  set(debian "${PROJECT_BINARY_DIR}/debian")
  add_custom_command(OUTPUT "${debian}/changelog.gz" "${debian}/d88cut.1.gz"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${debian}"
    COMMAND ${CMAKE_COMMAND} -DCHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md -DOUTPUT=${debian}/changelog
            "-DMAINTAINER=${D88CUT_MAINTAINER}" -P ${PROJECT_SOURCE_DIR}/cmake/debian_changelog.cmake
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/doc/d88cut.1 "${debian}/d88cut.1"
    COMMAND ${GZIP} -9nf "${debian}/changelog" "${debian}/d88cut.1"
    DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/doc/d88cut.1
            ${PROJECT_SOURCE_DIR}/cmake/debian_changelog.cmake
    COMMENT "Writing the Debian changelog and compressing the manual page" VERBATIM)
  add_custom_target(debian_files ALL DEPENDS "${debian}/changelog.gz" "${debian}/d88cut.1.gz")
  add_dependencies(d88cut debian_files)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/copyright.in "${debian}/copyright" @ONLY)
  install(TARGETS d88cut RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES "${debian}/d88cut.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES README.md "${debian}/copyright" "${debian}/changelog.gz" DESTINATION ${CMAKE_INSTALL_DOCDIR})
  set(page_destination ${CMAKE_INSTALL_DATADIR}/d88cut)
  if(D88CUT_PAGE)
    # A desktop entry with its icon, so that the page appears in a
    # desktop's menu; it opens the page in the browser.
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(page_path "${CPACK_PACKAGING_INSTALL_PREFIX}/${page_destination}/d88cut.html")
    configure_file(${PROJECT_SOURCE_DIR}/cmake/d88cut.desktop.in "${debian}/d88cut.desktop" @ONLY)
    install(FILES "${debian}/d88cut.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES cmake/d88cut.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    install(FILES cmake/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME d88cut)
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
  endif()
else()
  install(TARGETS d88cut RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES doc/d88cut.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES README.md LICENSE CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # Beside the program, where a person unpacking the .tar.gz finds it.
  set(page_destination ${CMAKE_INSTALL_BINDIR})
endif()
if(D88CUT_PAGE)
  install(FILES "${D88CUT_PAGE}" DESTINATION ${page_destination} RENAME d88cut.html)
endif()

set(CPACK_PACKAGE_NAME d88cut)
set(CPACK_PACKAGE_VENDOR "d88cut developers")
set(CPACK_PACKAGE_CONTACT "${D88CUT_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "d88cut reads one D88 floppy-disk image file, which may hold several disk"
  "images back to back, recognises the disks of one title by the label in a"
  "fixed sector, and from the title's master disk cuts its data areas into"
  "the files DRIVER, EFFECT, MA001 to MA030 and MB001 to MB030 in the current"
  "directory or another. It lists what an image file holds and what a cut"
  "would give (as records or as JSON), and puts edited files back into a new"
  "copy of the image. The image file is only read; it may come through a"
  "pipe. Its lines are in English or Japanese: on a terminal in the"
  "language of the user's locale, to a file or pipe as they have always"
  "been, with the Japanese ones in Shift_JIS, as on the systems the disks"
  "come from.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
set(CPACK_STRIP_FILES ON)
set(CPACK_ARCHIVE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}")
# Without the page a package says so, in its name and in a line as it is
# made, so that it is never taken for the release's (see the script).
if(NOT D88CUT_PAGE)
  set(CPACK_D88CUT_WITHOUT_PAGE ON)
endif()
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/package_without_page.cmake")
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
# With SOURCE_DATE_EPOCH set, each package is written again in a fixed
# order and with fixed times (see the script).
set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/reproducible_package.cmake")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Linked statically unless D88CUT_STATIC is off: then ask dpkg what it needs.
# The package-deb preset builds the .deb's binary on the shared C library
# (lintian rejects a static one), with the C++ runtime static, the start
# cheap, and the hardening lintian looks for (fortified calls, relro and
# bindnow). The one informational tag that stays is
# binary-has-unneeded-section .comment: the compiler's version note, which
# CPack's strip leaves and which costs nothing at run time.
if(NOT D88CUT_STATIC)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

if(WIN32)
  set(CPACK_GENERATOR ZIP)
elseif(D88CUT_DEBIAN_PACKAGE)
  set(CPACK_GENERATOR DEB)
else()
  set(CPACK_GENERATOR TGZ)
endif()
include(CPack)
