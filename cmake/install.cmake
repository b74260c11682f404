# What `cmake --install` puts in place, and the packages CPack makes of it.
# The image reader and the tool library are internal and not installed.
include(GNUInstallDirs)

# Installing needs only what is installed, not every test and fuzz target:
# the workflows build d88cut first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

if(WIN32)
  # One folder a Windows user is handed: the program and its README.
  install(TARGETS d88cut RUNTIME DESTINATION .)
  install(FILES README.md DESTINATION .)
else()
  install(TARGETS d88cut RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES doc/d88cut.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(D88CUT_MAINTAINER "d88cut developers <d88cut@example.invalid>"
  CACHE STRING "The packages' maintainer, as \"Name <address>\"")

set(CPACK_PACKAGE_NAME d88cut)
set(CPACK_PACKAGE_VENDOR "d88cut developers")
set(CPACK_PACKAGE_CONTACT "${D88CUT_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "d88cut reads one D88 floppy-disk image file, which may hold several disk"
  "images back to back, recognises the disks of one title by the label in a"
  "fixed sector, and from the title's master disk cuts its data areas into"
  "the files DRIVER, EFFECT, MA001 to MA030 and MB001 to MB030 in the current"
  "directory. The image file is only read. Its messages are Shift_JIS, as on"
  "the systems the disks come from.")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
set(CPACK_STRIP_FILES ON)
set(CPACK_ARCHIVE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}")
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Linked statically unless D88CUT_STATIC is off: then ask dpkg what it needs.
if(NOT D88CUT_STATIC)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR "TGZ;DEB")
endif()
include(CPack)
